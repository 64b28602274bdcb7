# Derived tables of the core, computed at build time by a small host program.
# They are compiled once into an object library whose objects every variant of
# the core (plain, sanitized, fuzzing) links; the tables are plain data, so
# they need none of the variants' instrumentation.
add_executable(zt3-generate-dsp-tables dsp/generator/GenerateDspTables.cpp)
target_compile_options(zt3-generate-dsp-tables PRIVATE ${ZT3_WARNINGS})

set(ZT3_DSP_TABLES_CPP ${CMAKE_BINARY_DIR}/generated/dsp/DspTables.cpp)
add_custom_command(
  OUTPUT ${ZT3_DSP_TABLES_CPP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/dsp
  COMMAND zt3-generate-dsp-tables ${ZT3_DSP_TABLES_CPP}
  DEPENDS zt3-generate-dsp-tables
  COMMENT "Generating the interpolation kernels and the Hann table"
  VERBATIM)

add_library(zt3tables OBJECT ${ZT3_DSP_TABLES_CPP})
target_include_directories(zt3tables PRIVATE ${CMAKE_SOURCE_DIR})
set_target_properties(zt3tables PROPERTIES POSITION_INDEPENDENT_CODE ON)

set(ZT3_GENERATED_SOURCES $<TARGET_OBJECTS:zt3tables>)
set(ZT3_GENERATED_INCLUDE_DIRS "")

# The speech renderer's noise tables, excitation pulse and impulse rates.
add_executable(zt3-generate-speech-tables speech/generator/GenerateSpeechTables.cpp)
target_compile_options(zt3-generate-speech-tables PRIVATE ${ZT3_WARNINGS})

set(ZT3_SPEECH_TABLES_CPP ${CMAKE_BINARY_DIR}/generated/speech/SpeechTables.cpp)
add_custom_command(
  OUTPUT ${ZT3_SPEECH_TABLES_CPP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/speech
  COMMAND zt3-generate-speech-tables ${ZT3_SPEECH_TABLES_CPP}
  DEPENDS zt3-generate-speech-tables
  COMMENT "Generating the speech noise tables and excitation pulse"
  VERBATIM)
target_sources(zt3tables PRIVATE ${ZT3_SPEECH_TABLES_CPP})
