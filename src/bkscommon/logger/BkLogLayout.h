#pragma once

#include "BkLogRecord.h"

#include <map>
#include <sstream>
#include <string>

// Turns one record into one line of text; configured through named text properties.
class BkLogLayout {
public:
  virtual ~BkLogLayout() = default;
  virtual void Format(std::stringstream& out, const BkLogRecord& record) = 0;
  virtual void WriteHeader(std::stringstream& out) = 0;
  virtual void WriteFooter(std::stringstream& out) = 0;
  // Called after a property took a different value.
  virtual void OnPropertyChanged(const std::string& key, const std::string& oldValue,
                                 const std::string& newValue);

  // An absent property counts as the empty text.
  void SetProperty(const std::string& key, const std::string& value);
  std::string GetProperty(const std::string& key) const;
  void SetProperties(const std::map<std::string, std::string>& properties);

private:
  std::map<std::string, std::string> m_properties;
};
