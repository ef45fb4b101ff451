# Language, warnings, sanitizers and build accelerators, the same for every target.

set(QEB_SANITIZE "" CACHE STRING "Sanitizers to build with, as given to -fsanitize=")
option(QEB_FUZZ "Instrument everything for libFuzzer and add the targets of fuzz/; needs Clang" OFF)

set(CMAKE_CXX_STANDARD 23)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS ON)  # QEB_TRY is a statement expression.
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

# Cache files and demo scenes are bit-exact, so the compiler may not fuse or reorder arithmetic.
# Line tables (-g1) give the crash log its file names and line numbers.
add_compile_options(-ffp-contract=off -fno-math-errno -g1)
add_compile_options(-Wall -Wextra -Werror -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 raises these falsely inside the standard library once it is inlined.
  add_compile_options(-Wno-maybe-uninitialized -Wno-restrict -Wno-stringop-overflow -Wno-stringop-overread
                      -Wno-array-bounds)
endif()

if(QEB_SANITIZE)
  set(CMAKE_CXX_FLAGS_RELEASE "-O1")
  add_compile_options(-fsanitize=${QEB_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_definitions(_GLIBCXX_ASSERTIONS QEB_SANITIZED)
  add_link_options(-fsanitize=${QEB_SANITIZE})
else()
  set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
endif()

if(QEB_FUZZ)
  # Warnings are the business of the GCC builds.
  add_compile_options(-fsanitize=fuzzer-no-link -Wno-error)
endif()

find_program(QEB_CCACHE ccache)
if(QEB_CCACHE)
  # Relative paths let several checkouts share one cache.
  set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 ${QEB_CCACHE})
endif()

find_program(QEB_MOLD mold)
if(QEB_MOLD)
  add_link_options(-fuse-ld=mold)
endif()
