/*
 * Copies a tree of parameter nodes into nested C arrays and frees them again. flattenParameters
 * fills one array element per node, and each element owns its strings and its attribute and child
 * arrays. Arrays come zeroed from calloc, so a copy broken off halfway can be released by the same
 * recursive freeParameters as a complete one. The record owner calls it on destruction.
 */
#include "command_record.h"

#include <cstdlib>
#include <cstring>

#include "tessline.h"
#include "text.h"

namespace tess {

namespace {

constexpr int kNoMemory = TESS_NO_MEMORY;

// Declared early because fillChildren and fillParam call each other, one level of the tree per
// round.
bool fillParam(const node_t& node, cmdparam_t& param);

bool fillAttributes(const node_t& node, cmdparam_t& param)
{
    if (node.attributeCount() == 0)
        return true;
    param.attributes = static_cast<cmdparam_t*>(calloc(node.attributeCount(), sizeof(cmdparam_t)));
    if (!param.attributes)
        return false;
    // The count is set before the loop, so a failure within it still leaves every allocated
    // element reachable for freeing.
    param.attribute_count = static_cast<uint32_t>(node.attributeCount());
    for (size_t i = 0; i < node.attributeCount(); ++i) {
        auto attribute = node.attributeAt(i);
        // Attributes get a name and a value; their own child and attribute pointers stay null from
        // calloc.
        param.attributes[i].name = heapCopy(attribute.first);
        param.attributes[i].value = heapCopy(attribute.second);
        if (!param.attributes[i].name || !param.attributes[i].value)
            return false;
    }
    return true;
}

bool fillChildren(const node_t& node, cmdparam_t& param)
{
    if (node.childCount() == 0)
        return true;
    param.children = static_cast<cmdparam_t*>(calloc(node.childCount(), sizeof(cmdparam_t)));
    if (!param.children)
        return false;
    param.child_count = static_cast<uint32_t>(node.childCount());
    for (size_t i = 0; i < node.childCount(); ++i) {
        if (!fillParam(*node.childAt(i), param.children[i]))
            return false;
    }
    return true;
}

bool fillParam(const node_t& node, cmdparam_t& param)
{
    param.name = heapCopy(node.name());
    param.value = heapCopy(node.value());
    param.flag = node.flag();
    return param.name && param.value && fillAttributes(node, param) && fillChildren(node, param);
}

void freeParam(cmdparam_t& param)
{
    free(param.name);
    free(param.value);
    freeParameters(param.children, param.child_count);
    freeParameters(param.attributes, param.attribute_count);
    // Clears the freed pointers and counts, so the element no longer refers to released memory.
    memset(&param, 0, sizeof param);
}

}  // namespace

cmdspec_autoptr::cmdspec_autoptr()
{
    memset(&record_, 0, sizeof record_);
}

cmdspec_autoptr::~cmdspec_autoptr()
{
    freeParameters(record_.params, record_.param_count);
}

void freeParameters(cmdparam_t* array, uint32_t count)
{
    if (!array)
        return;
    for (uint32_t i = 0; i < count; ++i)
        freeParam(array[i]);
    free(array);
}

int flattenParameters(const NodeList& list, cmdparam_t*& array, uint32_t& count)
{
    array = nullptr;
    count = 0;
    if (list.empty())
        return TESS_OK;
    auto* params = static_cast<cmdparam_t*>(calloc(list.size(), sizeof(cmdparam_t)));
    if (!params)
        return kNoMemory;
    for (size_t i = 0; i < list.size(); ++i) {
        if (!fillParam(list[i], params[i])) {
            // The full length is passed although later elements are unfilled: they are zero, and
            // freeing null pointers does nothing.
            freeParameters(params, static_cast<uint32_t>(list.size()));
            return kNoMemory;
        }
    }
    // Handed over on success alone; after a failure the caller holds null and 0.
    array = params;
    count = static_cast<uint32_t>(list.size());
    return TESS_OK;
}

}  // namespace tess
