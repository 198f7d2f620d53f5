#pragma once
#include <string>
#include <type_traits>

#include "engine/core/event.h"
#include "engine/core/log.h"
#include "game/core/type_name.h"
#include "game/persistence/storage.h"

namespace tf {

// Type names as the saved-data keys spell them.
template <class T> constexpr const char* PersistenceTypeName() {
  if constexpr (std::is_same_v<T, int>) return "System.Int32";
  else if constexpr (std::is_same_v<T, bool>) return "System.Boolean";
  else if constexpr (std::is_same_v<T, std::string>) return "System.String";
  else if constexpr (std::is_same_v<T, float>) return "System.Single";
  else return nullptr;
}

// One typed value bound to a key of the preference store, written on every assignment.
// The stored key is "PersistenceData_{type}_{key}"; that spelling is part of the save format.
template <class T>
class PersistenceData {
 public:
  PersistenceData(std::string key, T defaultValue) : _key(std::move(key)), _value(std::move(defaultValue)) {
    if (!kSupported) {
      eng::Log::Error(FullTypeName<T>() + " is not support type.");
      return;
    }
    Storage& s = Storage::Instance();
    const std::string full = FullKey();
    if (!s.HasKey(full)) return;  // nothing is written until the first assignment
    if constexpr (std::is_same_v<T, int>) _value = s.GetInt(full, 0);
    else if constexpr (std::is_same_v<T, bool>) _value = s.GetBool(full, false);
    else if constexpr (std::is_same_v<T, std::string>) _value = s.GetString(full, "");
    else if constexpr (std::is_same_v<T, float>) _value = s.GetFloat(full, 0.f);
  }

  const T& Value() const { return _value; }
  void SetValue(const T& v) {
    _value = v;
    if constexpr (kSupported) {
      Storage& s = Storage::Instance();
      const std::string full = FullKey();
      if constexpr (std::is_same_v<T, int>) s.SetInt(full, v);
      else if constexpr (std::is_same_v<T, bool>) s.SetBool(full, v);
      else if constexpr (std::is_same_v<T, std::string>) s.SetString(full, v);
      else if constexpr (std::is_same_v<T, float>) s.SetFloat(full, v);
    }
    OnValueChange.Invoke(_value);
  }
  const std::string& key() const { return _key; }
  std::string FullKey() const {
    return std::string("PersistenceData_") + (kSupported ? PersistenceTypeName<T>() : FullTypeName<T>().c_str()) +
           "_" + _key;
  }

  eng::Event<T> OnValueChange;

 private:
  static constexpr bool kSupported = PersistenceTypeName<T>() != nullptr;
  std::string _key;
  T _value;
};

// The same observable value, kept in memory only.
template <class T>
class TemporaryData {
 public:
  TemporaryData() = default;
  const T& Value() const { return _value; }
  // Raises OnValueChange(old, new) only on a real change.
  void SetValue(const T& v) {
    if (v == _value) return;
    T old = _value;
    _value = v;
    OnValueChange.Invoke(old, _value);
  }
  // Replaces the value without telling anyone.
  void Set(const T& v) { _value = v; }

  eng::Event<T, T> OnValueChange;

 private:
  T _value{};
};

}  // namespace tf
