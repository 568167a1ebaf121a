// One parameter of a printer command: name, value, sorted attributes, children and a flag byte.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tess {

// Children and attributes are held by value, so copying a node copies its whole subtree and later
// changes to one copy do not show in the other.
class node_t {
public:
    node_t() = default;
    node_t(std::wstring name, std::wstring value, uint8_t flag = 0)
        : name_(std::move(name)), value_(std::move(value)), flag_(flag) {}

    // An empty name is ignored and a repeated name overwrites the earlier value. The empty pair
    // that attributeAt returns past the end can therefore be passed to the pair overload without
    // effect.
    void setAttribute(const std::wstring& name, const std::wstring& value)
    {
        if (!name.empty())
            attributes_[name] = value;
    }
    void setAttribute(const std::pair<std::wstring, std::wstring>& pair) { setAttribute(pair.first, pair.second); }
    void addChild(const node_t& child) { children_.push_back(child); }
    void setFlag(uint8_t flag) { flag_ = flag; }

    const std::wstring& name() const { return name_; }
    const std::wstring& value() const { return value_; }
    size_t childCount() const { return children_.size(); }
    // The pointer refers into the vector, so a later addChild on this node can invalidate it.
    const node_t* childAt(size_t i) const { return i < children_.size() ? &children_[i] : nullptr; }
    size_t attributeCount() const { return attributes_.size(); }
    std::pair<std::wstring, std::wstring> attributeAt(size_t i) const;
    uint8_t flag() const { return flag_; }

private:
    std::wstring name_;
    std::wstring value_;
    std::map<std::wstring, std::wstring> attributes_;
    std::vector<node_t> children_;
    uint8_t flag_ = 0;
};

using NodeList = std::vector<node_t>;

}  // namespace tess
