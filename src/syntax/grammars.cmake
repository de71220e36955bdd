# The grammars: fetched by tools/fetch-grammars into the build tree, compiled into a
# library of their own, with each one's highlight queries embedded in a generated table.
set(QUILL_GRAMMAR_DIR ${CMAKE_BINARY_DIR}/grammars)
set(QUILL_GRAMMAR_MANIFEST ${CMAKE_SOURCE_DIR}/tools/grammars.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QUILL_GRAMMAR_MANIFEST})
execute_process(COMMAND ${CMAKE_SOURCE_DIR}/tools/fetch-grammars ${QUILL_GRAMMAR_MANIFEST} ${QUILL_GRAMMAR_DIR}
  RESULT_VARIABLE fetched)
if(NOT fetched EQUAL 0)
  message(FATAL_ERROR "The grammars could not be fetched; configure with -DQUILL_SYNTAX=OFF to build without colouring")
endif()

pkg_check_modules(TREESITTER REQUIRED tree-sitter)

# language, npm package, the packages whose highlights.scm make its query (in order),
# file-name rules are in src/syntax/languages.cpp.
set(QUILL_GRAMMARS
  "bash|tree-sitter-bash|tree-sitter-bash"
  "c|tree-sitter-c|tree-sitter-c"
  "cpp|tree-sitter-cpp|tree-sitter-c,tree-sitter-cpp"
  "json|tree-sitter-json|tree-sitter-json"
  "make|tree-sitter-make|tree-sitter-make"
  "python|tree-sitter-python|tree-sitter-python")

set(grammar_sources)
set(table_decls "")
set(table_rows "")
foreach(entry ${QUILL_GRAMMARS})
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 lang)
  list(GET parts 1 package)
  list(GET parts 2 query_packages)
  set(src ${QUILL_GRAMMAR_DIR}/${package}/package/src)
  list(APPEND grammar_sources ${src}/parser.c)
  if(EXISTS ${src}/scanner.c)
    list(APPEND grammar_sources ${src}/scanner.c)
  endif()
  set(query_hex "")
  string(REPLACE "," ";" query_packages "${query_packages}")
  foreach(qp ${query_packages})
    set(qfile ${QUILL_GRAMMAR_DIR}/${qp}/package/queries/highlights.scm)
    file(READ ${qfile} hex HEX)
    string(APPEND query_hex "${hex}0a")
  endforeach()
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," query_bytes "${query_hex}")
  string(APPEND table_decls "extern \"C\" const TSLanguage* tree_sitter_${lang}();\nconst char query_${lang}[] = {${query_bytes}0};\n")
  string(APPEND table_rows "    {\"${lang}\", tree_sitter_${lang}, query_${lang}, sizeof query_${lang} - 1},\n")
endforeach()
set(QUILL_GRAMMAR_TABLE ${CMAKE_BINARY_DIR}/generated/grammar_table.cpp)
file(CONFIGURE OUTPUT ${QUILL_GRAMMAR_TABLE} CONTENT
"// Generated at configure time from the fetched grammars: do not edit.
#include \"syntax/grammar_table.h\"

namespace {
@table_decls@}  // namespace

const GrammarEntry grammar_table[] = {
@table_rows@};
const int grammar_count = sizeof grammar_table / sizeof grammar_table[0];
" @ONLY)

enable_language(C)
add_library(quillgrammars STATIC ${grammar_sources})
target_include_directories(quillgrammars PRIVATE ${QUILL_GRAMMAR_DIR})
# Generated parsers: optimised even in debug builds (they are large and not ours to
# check), without the sanitizers and warnings of the editor's own code.
set_property(TARGET quillgrammars PROPERTY COMPILE_OPTIONS -O2 -w)
target_sources(quillcore PRIVATE ${QUILL_GRAMMAR_TABLE})
target_include_directories(quillcore PUBLIC ${TREESITTER_INCLUDE_DIRS})
# The archive where there is one: one shared library fewer to map and bind at every start.
find_library(TREESITTER_ARCHIVE NAMES libtree-sitter.a HINTS ${TREESITTER_LIBRARY_DIRS})
if(TREESITTER_ARCHIVE)
  target_link_libraries(quillcore PUBLIC quillgrammars ${TREESITTER_ARCHIVE})
else()
  target_link_libraries(quillcore PUBLIC quillgrammars ${TREESITTER_LINK_LIBRARIES})
endif()
target_compile_definitions(quillcore PUBLIC QUILL_SYNTAX=1)
