#include "BkLogLayout.h"

void BkLogLayout::OnPropertyChanged(const std::string&, const std::string&, const std::string&) {}

void BkLogLayout::SetProperty(const std::string& key, const std::string& value) {
  const std::string oldValue = GetProperty(key);
  m_properties[key] = value;
  if (oldValue != value) OnPropertyChanged(key, oldValue, value);
}

std::string BkLogLayout::GetProperty(const std::string& key) const {
  const auto it = m_properties.find(key);
  return it == m_properties.end() ? std::string() : it->second;
}

void BkLogLayout::SetProperties(const std::map<std::string, std::string>& properties) {
  for (const auto& property : properties) SetProperty(property.first, property.second);
}
