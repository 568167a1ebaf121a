// The command protocol's tables: operation names per step, operation kinds and the order in
// which parameters stand in a command.
#pragma once
#include <cstdint>
#include <string>

#include "node.h"

namespace tess {

enum Step { STEP_START = 0, STEP_BODY = 1, STEP_END = 2 };

enum OperationId : uint32_t {
    OP_GET_CAPABILITY = 0,
    OP_GET_STATUS = 1,
    OP_RESOURCE_RECEIVE = 2,
    OP_SET_JOB_CONFIGURATION = 10,
    OP_CANCEL_JOB = 13,
    OP_RESOURCE_SEND = 23,
};

// Empty for an id that is not in the table or a step outside 0-2.
const wchar_t* operationName(uint32_t id, int step);
// 0 job with data, 1 job with a job id on every command, 2 single command.
int operationKind(uint32_t id);
// Index in the parameter-order table, or -1.
int parameterOrderIndex(const std::wstring& name);

// Inserts a copy of node where the parameter order puts it. Without allowDuplicates an existing
// node of the same name is kept (replace false) or removed first (replace true).
bool insertOrdered(NodeList& list, const node_t& node, bool replace, bool allowDuplicates);

}  // namespace tess
