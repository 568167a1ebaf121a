// Flattening of a parameter list into the transport's cmdparam_t arrays, and the owner of
// one command record on the stack of a send.
#pragma once
#include "node.h"
#include "transport_api.h"

namespace tess {

class cmdspec_autoptr {
public:
    cmdspec_autoptr();
    virtual ~cmdspec_autoptr();
    cmdspec_autoptr(const cmdspec_autoptr&) = delete;
    cmdspec_autoptr& operator=(const cmdspec_autoptr&) = delete;
    virtual cmdspec_t* get() { return &record_; }

private:
    cmdspec_t record_;
};

// Depth-first copy of the list into a zeroed array; 7 when memory runs out (nothing leaks).
int flattenParameters(const NodeList& list, cmdparam_t*& array, uint32_t& count);
void freeParameters(cmdparam_t* array, uint32_t count);

}  // namespace tess
