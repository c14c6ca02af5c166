# tovifax_string_table(<target> <program>): compiles resources/strings/<program>.zh_CN.tsv into
# <target> as a sorted array; the target's code reaches it through the generated header
# "<program>StringTable.h" with "const StringTable& <program>StringTable()". A fault in the table
# (no TAB, a bad id, an id twice, bad escape, not UTF-8) stops the build with its line number.
# TABLE <file> reads another file instead (test fixtures). RUNTIME <lib> names the library that
# already carries the look-up code (Linkwork for the programs, which must not link its absorbed
# libraries a second time); without it the look-up library is linked itself.
function(tovifax_string_table target program)
  cmake_parse_arguments(S "" "TABLE;RUNTIME" "" ${ARGN})
  if(S_TABLE)
    set(tsv "${S_TABLE}")
  else()
    set(tsv "${PROJECT_SOURCE_DIR}/resources/strings/${program}.zh_CN.tsv")
  endif()
  set(outdir "${CMAKE_CURRENT_BINARY_DIR}/stringtable_${program}")
  set(cpp "${outdir}/${program}StringTable.cpp")
  set(hdr "${outdir}/${program}StringTable.h")
  file(MAKE_DIRECTORY "${outdir}")
  add_custom_command(OUTPUT "${cpp}" "${hdr}"
    COMMAND tovifax_stringgen "${tsv}" "${program}" "${cpp}" "${hdr}"
    DEPENDS "${tsv}" tovifax_stringgen
    COMMENT "Compiling the string table ${program}"
    VERBATIM)
  set_source_files_properties("${cpp}" "${hdr}" PROPERTIES SKIP_AUTOGEN ON)
  target_sources(${target} PRIVATE "${cpp}" "${hdr}")
  target_include_directories(${target} PUBLIC "${outdir}")
  if(S_RUNTIME)
    target_link_libraries(${target} PUBLIC ${S_RUNTIME})
  else()
    target_link_libraries(${target} PUBLIC platform_strings)
  endif()
endfunction()
