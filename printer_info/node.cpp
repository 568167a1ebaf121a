/*
 * Steps through the sorted attribute map to a position; past the end gives an empty pair.
 */
#include "node.h"

#include <iterator>

namespace tess {

std::pair<std::wstring, std::wstring> node_t::attributeAt(size_t i) const
{
    if (i >= attributes_.size())
        return {};
    return *std::next(attributes_.begin(), static_cast<std::ptrdiff_t>(i));
}

}  // namespace tess
