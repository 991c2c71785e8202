/*
 * Keeps a tree of named nodes whose children stay sorted by name, so lookups can use binary
 * search. addChild and addValue put new children in place through insertChild; deepClone appends
 * directly because it copies an order that already holds. merge applies another tree's signed
 * statements to this one, with matches choosing the blocks and parameters to remove.
 */
#include "charset/data_node.h"

#include <algorithm>

namespace tools {

namespace {

bool nameLess(const std::shared_ptr<DataNode>& a, const DataNode::String& name) {
  return a->name() < name;
}
bool nameGreater(const DataNode::String& name, const std::shared_ptr<DataNode>& a) {
  return name < a->name();
}

}  // namespace

DataNode::DataNode() : name_(u"dummy") {}

DataNode::DataNode(const String& name, int mode, DataNode* parent)
    : name_(name), parent_(parent), mode_(mode) {}

// The children keep the parent pointer they had, so parent() of a shared child still leads to the
// original node and not to the copy.
DataNode::DataNode(const DataNode& other) = default;
DataNode& DataNode::operator=(const DataNode& other) = default;
DataNode::~DataNode() = default;

const DataNode& DataNode::dummy() {
  static const DataNode node;
  return node;
}

DataNode::String DataNode::value(int index) const {
  if (index < 0 || index >= valueCount()) return String();
  return values_[static_cast<std::size_t>(index)];
}

const DataNode& DataNode::child(int index) const {
  if (index < 0 || index >= childCount()) return dummy();
  return *children_[static_cast<std::size_t>(index)];
}

const DataNode& DataNode::child(const String& name) const {
  const int index = firstIndexOf(name);
  return index < childCount() ? *children_[static_cast<std::size_t>(index)] : dummy();
}

int DataNode::firstIndexOf(const String& name) const {
  auto it = std::lower_bound(children_.begin(), children_.end(), name, nameLess);
  if (it == children_.end() || (*it)->name() != name) return childCount();
  return static_cast<int>(it - children_.begin());
}

int DataNode::endIndexOf(const String& name) const {
  // For children a, b, b, d the name b gives 1 from firstIndexOf and 3 here, while c gives 4 from
  // both, so a loop between them does not run.
  auto it = std::upper_bound(children_.begin(), children_.end(), name, nameGreater);
  if (it == children_.begin() || (*(it - 1))->name() != name) return childCount();
  return static_cast<int>(it - children_.begin());
}

int DataNode::insertChild(std::shared_ptr<DataNode> child, bool atFront) {
  // A child added at the back goes after the last child of its name, one
  // added at the front before the first: the order by name stays stable.
  auto it = atFront ? std::lower_bound(children_.begin(), children_.end(), child->name(), nameLess)
                    : std::upper_bound(children_.begin(), children_.end(), child->name(), nameGreater);
  it = children_.insert(it, std::move(child));
  return static_cast<int>(it - children_.begin());
}

// The returned reference survives later insertions, as the vector moves only the shared pointers;
// it ends with the node once its last owner lets go.
DataNode& DataNode::addChild(const String& name, int mode, bool atFront) {
  const int index = insertChild(std::shared_ptr<DataNode>(new DataNode(name, mode, this)), atFront);
  return childAt(index);
}

void DataNode::addValue(const String& name, const String& value, int mode) {
  int index = firstIndexOf(name);
  DataNode& target = index < childCount() ? childAt(index) : addChild(name, mode, false);
  target.values_.push_back(value);
}

void DataNode::eraseChild(int index) {
  if (index < 0 || index >= childCount()) return;
  children_.erase(children_.begin() + index);
}

// source must not be this node: adding or erasing children would upset the loop over the same
// vector. New nodes get mode Set, whatever sign the statement had.
void DataNode::merge(const DataNode& source) {
  for (const auto& entry : source.children_) {
    const DataNode& s = *entry;
    switch (s.mode_) {
      case Add:
        if (!s.values_.empty()) {
          for (const String& v : s.values_) addValue(s.name_, v, Set);
        } else {
          // Front insertion reverses the blocks: adding A and then B under one name leaves B
          // before A, both ahead of the existing ones.
          addChild(s.name_, Set, true).merge(s);
        }
        break;
      case Set:
        if (!s.values_.empty()) {
          const int first = firstIndexOf(s.name_);
          if (first < childCount()) eraseChild(first);
          addChild(s.name_, Set, false).values_ = s.values_;
        } else {
          const int first = firstIndexOf(s.name_);
          DataNode& target = first < childCount() ? childAt(first) : addChild(s.name_, Set, false);
          target.merge(s);
        }
        break;
      case Remove:
        for (int i = 0; i < childCount();) {
          DataNode& t = childAt(i);
          if (!t.matches(s)) {
            ++i;
            continue;
          }
          if (s.values_.empty()) {
            eraseChild(i);  // the next child moved to position i
            continue;
          }
          // A parameter "k = a, b, c" loses a and c to "-k = a, c" and keeps b; "-k = a, x"
          // changes nothing, because matches wants every listed value present.
          auto& values = t.values_;
          values.erase(std::remove_if(values.begin(), values.end(),
                                      [&s](const String& v) {
                                        return std::find(s.values_.begin(), s.values_.end(), v) !=
                                               s.values_.end();
                                      }),
                       values.end());
          ++i;
        }
        break;
      default:
        break;
    }
  }
}

// A block matches when each child of the pattern matches at least one child of the same name, so
// "-lang { windows-id = 420 }" picks every lang block with that id. A parameter does not match a
// pattern without values.
bool DataNode::matches(const DataNode& pattern) const {
  if (name_ != pattern.name_) return false;
  if (values_.empty()) {
    if (!pattern.values_.empty()) return false;
    for (const auto& q : pattern.children_) {
      const int end = endIndexOf(q->name_);
      bool found = false;
      for (int i = firstIndexOf(q->name_); i < end && !found; ++i) found = child(i).matches(*q);
      if (!found) return false;
    }
    return true;
  }
  if (pattern.values_.empty()) return false;
  for (const String& v : pattern.values_) {
    if (std::find(values_.begin(), values_.end(), v) == values_.end()) return false;
  }
  return true;
}

std::unique_ptr<DataNode> DataNode::deepClone() const {
  std::unique_ptr<DataNode> copy(new DataNode(name_, mode_, nullptr));
  copy->values_ = values_;
  copy->children_.reserve(children_.size());
  // Children keep their order; each clone's parent is its new parent.
  std::vector<std::pair<const DataNode*, DataNode*>> pending{{this, copy.get()}};
  while (!pending.empty()) {
    // The pair is copied out before the pop, and each clone is owned by its new parent before its
    // raw pointer is queued. The explicit stack spares deep trees a deep recursion.
    auto [from, to] = pending.back();
    pending.pop_back();
    for (const auto& c : from->children_) {
      auto clone = std::shared_ptr<DataNode>(new DataNode(c->name_, c->mode_, to));
      clone->values_ = c->values_;
      to->children_.push_back(clone);
      pending.emplace_back(c.get(), clone.get());
    }
  }
  return copy;
}

}  // namespace tools
