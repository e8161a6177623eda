#pragma once
// The user-interface resource: every panel of the program with its controls, in resource
// number order. Handed to the runtime (rt::set_resource_table) before the first panel load.

#include "runtime/resource.h"

#include <vector>

const std::vector<rt::PanelDef>& resource_table();
