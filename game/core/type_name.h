#pragma once
#include <cxxabi.h>

#include <cstdlib>
#include <string>
#include <typeinfo>

namespace tf {

// "tf::GameConfig": the name log lines and temporary objects carry.
template <class T> const std::string& FullTypeName() {
  static const std::string name = [] {
    int status = 0;
    char* s = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
    std::string out = (status == 0 && s) ? s : typeid(T).name();
    std::free(s);
    return out;
  }();
  return name;
}

// "GameConfig": configuration assets live under their class's own name.
template <class T> const std::string& SimpleTypeName() {
  static const std::string name = [] {
    const std::string& full = FullTypeName<T>();
    // Cut the namespace, but not inside template arguments.
    size_t end = full.find('<');
    size_t cut = full.rfind("::", end == std::string::npos ? std::string::npos : end);
    return cut == std::string::npos ? full : full.substr(cut + 2);
  }();
  return name;
}

}  // namespace tf
