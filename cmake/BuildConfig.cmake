# Build-time constants of the application, generated into one header.
set(BRENVOLY_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")

if(NOT BRENVOLY_SERVICE_ORIGIN MATCHES "^https://")
  message(FATAL_ERROR "BRENVOLY_SERVICE_ORIGIN must be an https:// origin")
endif()

if(BRENVOLY_ENVIRONMENT_ENDPOINT)
  set(BRENVOLY_ENVIRONMENT_ENDPOINT_VALUE true)
else()
  set(BRENVOLY_ENVIRONMENT_ENDPOINT_VALUE false)
endif()

if(BRENVOLY_KEYRING_PER_PROFILE)
  set(BRENVOLY_KEYRING_PER_PROFILE_VALUE true)
else()
  set(BRENVOLY_KEYRING_PER_PROFILE_VALUE false)
endif()

configure_file("${CMAKE_SOURCE_DIR}/src/lib/build_config.h.in"
               "${BRENVOLY_GENERATED_DIR}/lib/build_config.h" @ONLY)
