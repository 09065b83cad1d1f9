#pragma once

#include <istream>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

struct BkDataAttribute {
  BkDataAttribute(const std::string& name_, const std::string& value_)
      : name(name_), value(value_) {}

  std::string name;
  std::string value;
};

// One node of a configuration tree: a name, a value text, ordered attributes and ordered child
// sections, which it owns. The child cursor belongs to the section, so FirstChild, NextChild and
// LastChild walks over one section disturb each other.
class BkDataSection {
public:
  // A null name gives "".
  explicit BkDataSection(const char* name);
  virtual ~BkDataSection();

  BkDataSection(const BkDataSection&) = delete;
  BkDataSection& operator=(const BkDataSection&) = delete;

  // Both pointers stay valid until the section changes.
  const char* GetName() const { return m_name.c_str(); }
  const char* GetValue() const { return m_value.c_str(); }
  void SetName(const char* name);
  void SetValue(const char* value);

  // The first attribute of that exact name, otherwise defaultValue itself (null included).
  const char* GetAttribute(const char* name, const char* defaultValue) const;
  unsigned int GetAttributeCount() const { return static_cast<unsigned int>(m_attributes.size()); }
  // Null when index is not below the count; valid until the attribute list changes.
  BkDataAttribute* GetAttributeAt(unsigned int index);
  // Replaces the first attribute of that name or appends one; a null value gives "".
  void SetAttribute(const char* name, const char* value);
  void RemoveAttribute(const char* name);
  void ClearAttributes() { m_attributes.clear(); }

  unsigned int GetChildCount() const { return static_cast<unsigned int>(m_children.size()); }
  // A null or empty name matches every child, another name only the children of exactly that name.
  BkDataSection* FirstChild(const char* name);
  BkDataSection* NextChild(const char* name);
  BkDataSection* LastChild(const char* name);
  // Takes ownership; appended at the end, duplicates not checked.
  void AddChild(BkDataSection* section);
  // Drops every entry equal to section; with deleteIt, deletes it once, and only if it was listed.
  void RemoveChild(BkDataSection* section, bool deleteIt);
  void ClearChildren(bool deleteThem);

  // The value text read by stream extraction; defaultValue when the text is empty or does not
  // read as a T (for unsigned integers also when it is negative or out of range).
  template <typename T>
  T GetValue(const T& defaultValue) const {
    if (m_value.empty()) {
      return defaultValue;
    }
    std::istringstream in(m_value);
    if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>) {
      // Extraction would wrap "-1" into the largest value instead of failing.
      in >> std::ws;
      if (in.peek() == '-') {
        return defaultValue;
      }
    }
    T value{};
    if (!(in >> value)) {
      return defaultValue;
    }
    return value;
  }

private:
  static bool Matches(const BkDataSection* child, const char* name);

  std::string m_name;
  std::string m_value;
  std::vector<BkDataAttribute> m_attributes;
  std::vector<BkDataSection*> m_children;
  int m_cursor;
};
