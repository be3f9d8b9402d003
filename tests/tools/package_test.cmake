# The installed package as a client meets it: `cmake --install` of the build
# into a scratch prefix, the example client built against it through
# find_package(erp) and through pkg-config, a database made by the installed
# `erp init`, and the client run on it (SQLite). The deliverables can only
# come from the installed tree: nothing points the client at the build.
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DSCRATCH=... -DGENERATOR=... -DCXX=... -P package_test.cmake
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${SCRATCH})
set(prefix ${SCRATCH}/prefix)
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
foreach(f bin/erp include/erp/registry.h include/erp/data/recordset.h lib/cmake/erp/erpConfig.cmake
          lib/pkgconfig/erp.pc share/erp/tables.schema)
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
file(GLOB deliverables ${prefix}/lib*/erp/lib*.so)
list(LENGTH deliverables count)
if(NOT count EQUAL 8)
  message(FATAL_ERROR "expected the eight deliverables, installed: ${deliverables}")
endif()

run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples/client -B ${SCRATCH}/client -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${prefix})
run(${CMAKE_COMMAND} --build ${SCRATCH}/client)

# The same source built the way a Makefile would, from erp.pc alone.
find_program(PKG_CONFIG pkg-config REQUIRED)
set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
run(${PKG_CONFIG} --cflags --libs erp)
separate_arguments(flags UNIX_COMMAND "${out}")
run(${PKG_CONFIG} --variable=libdir erp)
string(STRIP "${out}" libdir)
run(${CXX} -o ${SCRATCH}/client_pc ${SOURCE_DIR}/examples/client/main.cpp ${flags} -Wl,-rpath,${libdir})

foreach(client ${SCRATCH}/client/erp_client ${SCRATCH}/client_pc)
  get_filename_component(name ${client} NAME)
  # ERP_DB carries the connection string: its ';' would split a CMake list.
  set(ENV{ERP_DB} "Provider=SQLite;Data Source=${SCRATCH}/${name}.db;Create=True")
  run(${prefix}/bin/erp init --admin-password secret)
  run(${client})
  foreach(line "Insert USD: 100, error 0" "Read USD: 100, error 0" "CURRENCYNM = USD" "Msg10000003: Record not found!")
    string(FIND "${out}" "${line}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${name}: no \"${line}\" in:\n${out}")
    endif()
  endforeach()
endforeach()
file(REMOVE_RECURSE ${SCRATCH})
