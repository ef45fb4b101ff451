find_package(PkgConfig REQUIRED)

# qeb_layer(NAME PUBLIC libs... PRIVATE libs...) makes the library qeb-NAME of every source below the calling folder.
function(qeb_layer name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.cpp)
  add_library(qeb-${name} STATIC ${sources})
  target_include_directories(qeb-${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(qeb-${name} ${ARGN})
endfunction()
