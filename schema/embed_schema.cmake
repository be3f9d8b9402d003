# Writes tables.schema into a C++ source file as one raw string literal.
# Run at build time: cmake -DSCHEMA_IN=... -DTEMPLATE=... -DSCHEMA_OUT=... -P embed_schema.cmake
file(READ "${SCHEMA_IN}" SCHEMA_TEXT)
string(FIND "${SCHEMA_TEXT}" ")erp_schema_text\"" CLASH)
if(NOT CLASH EQUAL -1)
  message(FATAL_ERROR "${SCHEMA_IN} contains the raw-string delimiter )erp_schema_text\"")
endif()
configure_file("${TEMPLATE}" "${SCHEMA_OUT}" @ONLY)
