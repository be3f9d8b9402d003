# Runs the sign-on script with the `erp` command against a fresh SQLite
# database that `erp init` made with an administrator, and compares what
# it prints with the expected output.
#   cmake -DERP=<erp> -DSCRIPT=<script> -DEXPECTED=<output> -DWORK=<folder> -P run_login_script.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(CONNECTION "Provider=SQLite;Data Source=${WORK}/login.db;Create=True")

execute_process(COMMAND "${ERP}" init --db "${CONNECTION}" --admin-password "Adm1n pass"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "erp init failed (${rc}):\n${out}${err}")
endif()

file(READ "${SCRIPT}" text)
string(REPLACE "@CONNECTION@" "${CONNECTION}" text "${text}")
file(WRITE "${WORK}/login.erp" "${text}")
execute_process(COMMAND "${ERP}" run "${WORK}/login.erp"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "erp run failed (${rc}):\n${out}${err}")
endif()

file(READ "${EXPECTED}" expected)
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "the script printed:\n${out}\nexpected:\n${expected}")
endif()
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
