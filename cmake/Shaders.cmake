find_program(GLSLC glslc REQUIRED)

# qeb_embed_shaders(<target> <directory>)
#
# Compiles every .vert and .frag file in <directory>, given relative to the calling CMakeLists.txt, and embeds the
# SPIR-V in <target>. The shaders of src/render/shaders are declared in "render/shaders.h", where point.vert is
# `qeb::shaders::point_vert`. Shaders may include the .glsl files beside them.
function(qeb_embed_shaders target directory)
  set(root "${CMAKE_CURRENT_BINARY_DIR}/generated")
  cmake_path(GET CMAKE_CURRENT_SOURCE_DIR FILENAME layer)
  set(include_name "${layer}/${directory}")
  set(base "${root}/${include_name}")
  file(MAKE_DIRECTORY "${base}")
  file(GLOB sources CONFIGURE_DEPENDS ${directory}/*.vert ${directory}/*.frag)

  set(declarations "")
  set(definitions "")
  foreach(source IN LISTS sources)
    cmake_path(GET source FILENAME file)
    string(MAKE_C_IDENTIFIER "${file}" name)
    set(words "${base}/${file}.inc")
    add_custom_command(
      OUTPUT "${words}"
      COMMAND ${GLSLC} --target-env=vulkan1.2 -Werror -mfmt=c -MD -MF "${words}.d" -o "${words}" "${source}"
      DEPENDS "${source}"
      DEPFILE "${words}.d"
      COMMENT "Compiling shader ${include_name}/${file}"
      VERBATIM)
    target_sources(${target} PRIVATE "${words}")
    string(APPEND declarations "extern const gpu::ShaderCode ${name};\n")
    string(APPEND definitions
      "constexpr std::uint32_t ${name}_words[] =\n#include \"${include_name}/${file}.inc\"\n;\n"
      "constinit const gpu::ShaderCode ${name} = ${name}_words;\n")
  endforeach()

  file(CONFIGURE OUTPUT "${base}.h" CONTENT
    "#pragma once\n#include \"gpu/descriptors.h\"\nnamespace qeb::shaders {\n${declarations}}\n")
  file(CONFIGURE OUTPUT "${base}.cpp" CONTENT
    "#include \"${include_name}.h\"\nnamespace qeb::shaders {\n${definitions}}\n")
  target_sources(${target} PRIVATE "${base}.cpp")
  target_include_directories(${target} PRIVATE "${root}")
endfunction()
