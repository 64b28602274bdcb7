# Derived tables of the core, computed at build time by small host programs.
# They are compiled once into an object library whose objects every variant of
# the core (plain, sanitized, fuzzing) links; the tables are plain data, so
# they need none of the variants' instrumentation.

# Builds the generator GENERATOR from SOURCE and has it write OUTPUT (a path
# under the build's generated/ folder); OUTPUT joins the table library.
function(zt3_generated_tables generator source output comment)
  add_executable(${generator} ${source})
  target_compile_options(${generator} PRIVATE ${ZT3_WARNINGS})
  get_filename_component(folder ${output} DIRECTORY)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${generator} ${output}
    DEPENDS ${generator}
    COMMENT "${comment}"
    VERBATIM)
endfunction()

set(ZT3_DSP_TABLES_CPP ${CMAKE_BINARY_DIR}/generated/dsp/DspTables.cpp)
zt3_generated_tables(zt3-generate-dsp-tables core/dsp/generator/GenerateDspTables.cpp ${ZT3_DSP_TABLES_CPP}
                     "Generating the interpolation kernels and the Hann table")
# The speech renderer's noise tables, excitation pulse and impulse rates.
set(ZT3_SPEECH_TABLES_CPP ${CMAKE_BINARY_DIR}/generated/speech/SpeechTables.cpp)
zt3_generated_tables(zt3-generate-speech-tables core/speech/generator/GenerateSpeechTables.cpp ${ZT3_SPEECH_TABLES_CPP}
                     "Generating the speech noise tables and excitation pulse")

add_library(zt3tables OBJECT ${ZT3_DSP_TABLES_CPP} ${ZT3_SPEECH_TABLES_CPP})
target_include_directories(zt3tables PRIVATE ${CMAKE_SOURCE_DIR})
set_target_properties(zt3tables PROPERTIES POSITION_INDEPENDENT_CODE ON)

set(ZT3_GENERATED_SOURCES $<TARGET_OBJECTS:zt3tables>)
set(ZT3_GENERATED_INCLUDE_DIRS "")
