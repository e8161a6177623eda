/*
 * Builds every panel definition once, on the first call, from the res:: panel builders. It sorts
 * them by ascending resource_id and returns the same vector on each later call. Because the table
 * is a static local initialised by a lambda, the builders run a single time and the list's written
 * order does not matter.
 */
#include "resources/resource_table.h"

#include "resources/panel_builder.h"

#include <algorithm>

const std::vector<rt::PanelDef>& resource_table() {
    static const std::vector<rt::PanelDef> table = [] {
        std::vector<rt::PanelDef> t = {
            res::graph1_panel(), res::graph2_panel(), res::graph3_panel(), res::mpanel_panel(),
            res::osci1_panel(),  res::popup1_panel(), res::tab1_panel(),   res::tab10_panel(),
            res::tab11_panel(),  res::tab12_panel(),  res::tab2_panel(),   res::tab3_panel(),
            res::tab4_panel(),   res::tab5_panel(),   res::tab6_panel(),   res::tab7_panel(),
            res::tab8_panel(),   res::tab9_panel(),
        };
        std::sort(t.begin(), t.end(),
                  [](const auto& a, const auto& b) { return a.resource_id < b.resource_id; });
        return t;
    }();
    return table;
}
