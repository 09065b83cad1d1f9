/*
 * Stores one node of a configuration tree, with attributes and children in vectors searched
 * linearly by exact name. FirstChild and LastChild set a shared cursor from which NextChild
 * continues, so a forward walk starts with FirstChild. Children are raw pointers deleted with
 * their parent, so destruction recurses down the tree.
 */
#include "BkDataSection.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace {
// Building or assigning a std::string from a null pointer is undefined, so null text becomes ""
// first.
const char* OrEmpty(const char* text) { return text ? text : ""; }
}  // namespace

BkDataSection::BkDataSection(const char* name) : m_name(OrEmpty(name)), m_cursor(0) {}

BkDataSection::~BkDataSection() {
  ClearAttributes();
  ClearChildren(true);
}

void BkDataSection::SetName(const char* name) { m_name = OrEmpty(name); }

void BkDataSection::SetValue(const char* value) { m_value = OrEmpty(value); }

const char* BkDataSection::GetAttribute(const char* name, const char* defaultValue) const {
  if (name) {
    for (const BkDataAttribute& attribute : m_attributes) {
      if (attribute.name == name) {
        return attribute.value.c_str();
      }
    }
  }
  return defaultValue;
}

BkDataAttribute* BkDataSection::GetAttributeAt(unsigned int index) {
  return index < m_attributes.size() ? &m_attributes[index] : nullptr;
}

void BkDataSection::SetAttribute(const char* name, const char* value) {
  assert(name);
  if (!name) {
    return;
  }
  for (BkDataAttribute& attribute : m_attributes) {
    if (attribute.name == name) {
      attribute.value = OrEmpty(value);
      return;
    }
  }
  m_attributes.emplace_back(name, OrEmpty(value));
}

void BkDataSection::RemoveAttribute(const char* name) {
  if (!name) {
    return;
  }
  auto found = std::find_if(m_attributes.begin(), m_attributes.end(),
                            [name](const BkDataAttribute& a) { return a.name == name; });
  if (found != m_attributes.end()) {
    m_attributes.erase(found);
  }
}

bool BkDataSection::Matches(const BkDataSection* child, const char* name) {
  return !name || !*name || std::strcmp(child->GetName(), name) == 0;
}

BkDataSection* BkDataSection::FirstChild(const char* name) {
  if (m_children.empty()) {
    return nullptr;
  }
  // Reset before the search, so a failed one leaves the cursor at 0 and a following NextChild
  // starts at index 1.
  m_cursor = 0;
  for (size_t i = 0; i < m_children.size(); ++i) {
    if (Matches(m_children[i], name)) {
      m_cursor = static_cast<int>(i);
      return m_children[i];
    }
  }
  return nullptr;
}

// With children a, b, a, FirstChild("a") sets the cursor to 0, this call finds index 2, and the
// next one returns null with the cursor still at 2.
BkDataSection* BkDataSection::NextChild(const char* name) {
  for (size_t i = static_cast<size_t>(m_cursor) + 1; i < m_children.size(); ++i) {
    if (Matches(m_children[i], name)) {
      m_cursor = static_cast<int>(i);
      return m_children[i];
    }
  }
  return nullptr;
}

BkDataSection* BkDataSection::LastChild(const char* name) {
  // Counts from the size down to 1 and uses i - 1, because an unsigned index would wrap below 0.
  for (size_t i = m_children.size(); i > 0; --i) {
    if (Matches(m_children[i - 1], name)) {
      m_cursor = static_cast<int>(i - 1);
      return m_children[i - 1];
    }
  }
  return nullptr;
}

void BkDataSection::AddChild(BkDataSection* section) {
  assert(section);
  if (section) {
    m_children.push_back(section);
  }
}

void BkDataSection::RemoveChild(BkDataSection* section, bool deleteIt) {
  // Compares pointers, not names; std::remove only moves the kept entries forward, and the erase
  // below cuts off the leftover tail.
  const auto kept = std::remove(m_children.begin(), m_children.end(), section);
  const bool listed = kept != m_children.end();
  m_children.erase(kept, m_children.end());
  // A section that was not ours belongs to someone else.
  if (deleteIt && listed) {
    delete section;
  }
}

void BkDataSection::ClearChildren(bool deleteThem) {
  if (deleteThem) {
    for (BkDataSection* child : m_children) {
      delete child;
    }
  }
  // With deleteThem false the sections live on, and deleting them is up to the caller.
  m_children.clear();
}
