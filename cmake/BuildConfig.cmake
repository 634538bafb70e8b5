# Build-time constants of the application, generated into one header.
set(BRENVOLY_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")

if(NOT BRENVOLY_SERVICE_ORIGIN MATCHES "^https://")
  message(FATAL_ERROR "BRENVOLY_SERVICE_ORIGIN must be an https:// origin")
endif()

# The switches as C++ literals.
foreach(switch IN ITEMS BRENVOLY_ENVIRONMENT_ENDPOINT BRENVOLY_KEYRING_PER_PROFILE)
  if(${switch})
    set(${switch}_VALUE true)
  else()
    set(${switch}_VALUE false)
  endif()
endforeach()

configure_file("${CMAKE_SOURCE_DIR}/src/lib/build_config.h.in"
               "${BRENVOLY_GENERATED_DIR}/lib/build_config.h" @ONLY)
