# The browser build's libraries: static ones built with Emscripten from Debian's sources by
# scripts/web-deps.sh, under the same target names the desktop build gets from pkg-config.
set(TILEFALL_WEB_DEPS "" CACHE PATH "Prefix of the libraries built by scripts/web-deps.sh")
if(NOT EXISTS "${TILEFALL_WEB_DEPS}/.complete")
  message(FATAL_ERROR "The web build needs -DTILEFALL_WEB_DEPS=<prefix printed by scripts/web-deps.sh> "
                      "(scripts/setup.sh web passes it)")
endif()

# Header-only libraries come from their Debian packages; a copy keeps the host's other
# headers out of the browser build's include path.
set(TILEFALL_WEB_HEADERS ${CMAKE_BINARY_DIR}/web-headers)
foreach(dir nlohmann tweeny)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: install the desktop packages first (scripts/setup.sh)")
  endif()
  file(COPY /usr/include/${dir} DESTINATION ${TILEFALL_WEB_HEADERS})
endforeach()

function(tf_web_library target)
  cmake_parse_arguments(W "" "" "LIBS;INCLUDES" ${ARGN})
  set(libs "")
  foreach(l IN LISTS W_LIBS)
    set(file ${TILEFALL_WEB_DEPS}/lib/lib${l}.a)
    if(NOT EXISTS ${file})
      message(FATAL_ERROR "${file} is missing: rebuild the web libraries (scripts/web-deps.sh)")
    endif()
    list(APPEND libs ${file})
  endforeach()
  set(includes ${TILEFALL_WEB_DEPS}/include)
  foreach(i IN LISTS W_INCLUDES)
    list(APPEND includes ${TILEFALL_WEB_DEPS}/include/${i})
  endforeach()
  add_library(${target} INTERFACE IMPORTED)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${includes}"
    INTERFACE_LINK_LIBRARIES "${libs}")
endfunction()

tf_web_library(PkgConfig::SDL2 LIBS SDL2_ttf SDL2_mixer SDL2_image freetype SDL2 INCLUDES SDL2)
tf_web_library(PkgConfig::SQLITE3 LIBS sqlite3)
tf_web_library(PkgConfig::PUGIXML LIBS pugixml)
tf_web_library(PkgConfig::BOX2D LIBS box2d)
tf_web_library(PkgConfig::PNG LIBS png z)
tf_web_library(PkgConfig::IMGUI LIBS imgui INCLUDES imgui)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${TILEFALL_WEB_HEADERS})

# Emscripten's libc++ has coroutines only under std::experimental: web/include maps them into
# std. Symmetric transfer between sequences needs real tail calls. Exceptions are caught (a
# component that throws is logged, not fatal), which the browser build must switch on.
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/web/include)
add_compile_options(-mtail-call -fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-mtail-call -fexceptions)
