# The fuzz targets, shared by the libFuzzer build (tests/fuzz) and the test
# build, which runs each target's entry point over its saved inputs.
file(GLOB travlex_fuzz_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/fuzz_*.cpp)

# Links a fuzz target's code (`name` is the target, e.g. fuzz_key_decoder)
# into the executable `exe`.
function(travlex_fuzz_link exe name)
  if(name STREQUAL "fuzz_relay_feed")
    target_link_libraries(${exe} PRIVATE travlex_relay)  # the relay needs nothing above the host floor
  elseif(name STREQUAL "fuzz_report_parser")
    # The report parser exports what it accepts, as travlex-export does.
    target_link_libraries(${exe} PRIVATE travlex_export_lib)
  else()
    target_link_libraries(${exe} PRIVATE travlex_core travlex_relay)
  endif()
endfunction()
