# qeb_embed_file(<source> <name> <file>)
#
# Defines <name> as the absolute path of <file> for <source>, which embeds it with QEB_EMBED (base/embed.h). The
# digest of the file is in the command line too, so a compiler cache never serves an object of an older file; changing
# the file reruns CMake, which takes the new digest.
function(qeb_embed_file source name file)
  file(SHA256 "${file}" digest)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
  set_property(SOURCE ${source} APPEND PROPERTY COMPILE_DEFINITIONS ${name}="${file}" ${name}_SHA256=${digest})
  set_property(SOURCE ${source} APPEND PROPERTY OBJECT_DEPENDS "${file}")
endfunction()
