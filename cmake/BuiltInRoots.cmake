# The root certificates the service clients trust, compiled into brenvoly_core. They come from
# the public set that Debian's ca-certificates package ships, not from the machine's merged
# store, so an anchor installed locally on a build machine never ends up in the program.
set(BRENVOLY_ROOT_CERTIFICATES_DIR "/usr/share/ca-certificates/mozilla" CACHE PATH
    "Folder of public root certificates (*.crt, PEM) built into the program")

file(GLOB built_in_root_files CONFIGURE_DEPENDS "${BRENVOLY_ROOT_CERTIFICATES_DIR}/*.crt")
if(NOT built_in_root_files)
  message(FATAL_ERROR "No root certificates in ${BRENVOLY_ROOT_CERTIFICATES_DIR} (install ca-certificates)")
endif()

set(built_in_roots_source "${BRENVOLY_GENERATED_DIR}/api/built_in_roots.cpp")
add_custom_command(
  OUTPUT "${built_in_roots_source}"
  COMMAND "${CMAKE_COMMAND}" "-DROOTS_DIR=${BRENVOLY_ROOT_CERTIFICATES_DIR}" "-DOUTPUT=${built_in_roots_source}"
          -P "${CMAKE_SOURCE_DIR}/cmake/EmbedRootCertificates.cmake"
  DEPENDS ${built_in_root_files} "${CMAKE_SOURCE_DIR}/cmake/EmbedRootCertificates.cmake"
  COMMENT "Embedding the built-in root certificates"
  VERBATIM)
target_sources(brenvoly_core PRIVATE "${built_in_roots_source}")
