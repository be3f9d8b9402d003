// The data layer in one include: constants, Connection, Recordset, Field.
#pragma once

#include "erp/data/ado.h"
#include "erp/data/connection.h"
#include "erp/data/recordset.h"
