// Registration of the planning run's classes in deliverable Gantor.
#pragma once

#include "erp/registry.h"

void RegisterMrp(erp::ClassList& l);
