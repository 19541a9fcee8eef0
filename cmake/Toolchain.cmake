if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang" OR CMAKE_CXX_COMPILER_VERSION VERSION_LESS 19)
  message(FATAL_ERROR "Torvane needs clang 19 or later: g++ 12 silently miscompiles ordinary coroutines. "
                      "Use ./run, ./test or one of the CMake presets.")
endif()

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

add_compile_options(-Wall -Wextra -Wimplicit-fallthrough -Wnon-virtual-dtor -Wno-missing-field-initializers)
add_compile_options($<$<CONFIG:Release>:-fno-plt>)  # a call from a script is mostly calls into the Lua library
add_link_options(-fuse-ld=lld LINKER:--as-needed)

if(TORVANE_SANITIZE)
  add_compile_options(-fsanitize=${TORVANE_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${TORVANE_SANITIZE})
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
  if(TORVANE_FUZZ)
    # Unoptimised, each call of a small function such as a vector's operator checks its pointers, and libFuzzer traces
    # every one of those comparisons.
    add_compile_options(-O1)
  endif()
  # The fake stacks that find a use of a returned frame came to take three quarters or more of a search's time after a
  # few minutes.
  if(TORVANE_FUZZ AND TORVANE_SANITIZE MATCHES "address")
    add_compile_options(-fsanitize-address-use-after-return=never)
  endif()
endif()

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

find_file(TORVANE_SYSTEM_FONT wqy-microhei.ttc PATHS /usr/share/fonts PATH_SUFFIXES truetype/wqy REQUIRED
          DOC "The font that serves as the built-in one; it must have Chinese glyphs")
