/*
 * Pins the console variable table: the position, name and default of its rows, and how rows are
 * found, read, set and reset by name. Position matters as much as the name, because the GV_
 * constants index ConsoleVariables directly. The table is global and these tests have no fixture,
 * so a test that changes a value must restore the defaults before it ends, or the check of the
 * defaults could fail when it runs later.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/console_variables.h"

namespace {

// One expected row. The index is a plain number and not a GV_ constant, so that a shifted enum
// can't shift the expectation along with it.
struct DefaultCase {
    int row;
    const char* name;
    float value;
};

// The full table in order, rows 0 to 115. A new, moved or removed variable, or a changed default,
// has to be entered here too. gv_civ_density appears twice on purpose, at row 24 with 1 and at row
// 31 with 0, so names are not unique.
const DefaultCase kDefaults[] = {
    {0, "gv_showfps", 1.0f},
    {1, "gv_freelook", 1.0f},
    {2, "gv_windowed", 0.0f},
    {3, "gv_vsync", 1.0f},
    {4, "gv_specular", 1.0f},
    {5, "gv_shadows", 1.0f},
    {6, "gv_resolution", 2.0f},
    {7, "gv_clipping", 1.0f},
    {8, "gv_weather", 0.0f},
    {9, "gv_reversemode", 1.0f},
    {10, "gv_skidmarks", 1.0f},
    {11, "gv_musicvolume", 0.4f},
    {12, "gv_worldspeed", 300.0f},
    {13, "gv_node_diagnostics", 0.0f},
    {14, "gv_show_intro", 1.0f},
    {15, "gv_num_actors", 900.0f},
    {16, "gv_num_vehicles", 650.0f},
    {17, "gv_actor_shadows", 1.0f},
    {18, "gv_vehicle_shadows", 1.0f},
    {19, "gv_viewdistance", 1.0f},
    {20, "gv_use_ref_texture", 0.0f},
    {21, "gv_texture_lod", 0.0f},
    {22, "gv_ragdolls", 0.0f},
    {23, "gv_paused", 0.0f},
    {24, "gv_civ_density", 1.0f},
    {25, "gv_actordistance", 30.0f},
    {26, "gv_objectdistance", 40.0f},
    {27, "gv_vehicledistance", 50.0f},
    {28, "gv_vehicle_texture_lod", 0.0f},
    {29, "gv_actor_texture_lod", 0.0f},
    {30, "gv_victory_score", 40000.0f},
    {31, "gv_civ_density", 0.0f},
    {32, "gv_traffic_density", 0.0f},
    {33, "gv_mastervolume", 0.6f},
    {34, "gv_effectsvolume", 1.0f},
    {35, "gv_show_network_status", 1.0f},
    {36, "gv_use_logfile", 1.0f},
    {37, "gv_debug_shadow_maps", 0.0f},
    {38, "gv_shadow_type", 0.0f},
    {39, "gv_render_scene", 1.0f},
    {40, "gv_log_net_traffic", 0.0f},
    {41, "gv_msaa_amount", 0.0f},
    {42, "gv_render_debuglines", 0.0f},
    {43, "gv_water_quality", 1.0f},
    {44, "gv_glow_effect", 1.0f},
    {45, "gv_reflective_water_bump_amt", 0.25f},
    {46, "gv_water_reflection_amt", 2.0f},
    {47, "gv_actor_turn_rate", 0.1f},
    {48, "gv_bloom_quality", 2.0f},
    {49, "gv_blur_width", 4.0f},
    {50, "gv_highlight_threshold", 0.45f},
    {51, "gv_scene_blend", 1.1f},
    {52, "gv_glow_blend", 1.3f},
    {53, "gv_physics_iterations", 5.0f},
    {54, "gv_do_physics", 1.0f},
    {55, "gv_do_gangAI", 1.0f},
    {56, "gv_debug_openal", 0.0f},
    {57, "gv_num_openal_sources", 16.0f},
    {58, "gv_debug_physics", 0.0f},
    {59, "gv_city_wireframe", 0.0f},
    {60, "gv_terrain_quality", 1.0f},
    {61, "gv_debug_motion_blur", 0.0f},
    {62, "gv_motion_blur_amt", 0.5f},
    {63, "gv_shader_quality", 0.0f},
    {64, "gv_shadow_map_filtering", 1.0f},
    {65, "gv_texture_filtering", 1.0f},
    {66, "gv_load_default_options", 1.0f},
    {67, "gv_use_meshes", 0.0f},
    {68, "gv_use_low_default_options", 0.0f},
    {69, "gv_force_city_render_technique", -1.0f},
    {70, "gv_force_mesh_render_technique", -1.0f},
    {71, "gv_force_hlsl", 1.0f},
    {72, "gv_netgraph", 1.0f},
    {73, "gv_simulate_low_fps", 0.0f},
    {74, "gv_render_heat_blur", 1.0f},
    {75, "gv_insta_gib", 0.0f},
    {76, "gv_lightmap_depth_bias", -1.0f},
    {77, "gv_basement_render_quality", 2.0f},
    {78, "gv_dynamic_grass_density", 90.0f},
    {79, "gv_ghost_client_mode", 1.0f},
    {80, "gv_dynamic_grass_distance", 160.0f},
    {81, "gv_disable_sounds", 0.0f},
    {82, "gv_force_physx_software", 0.0f},
    {83, "gv_animation_compression_ratio", 0.01f},
    {84, "gv_texture_quality", 0.0f},
    {85, "gv_do_bloom_star", 0.0f},
    {86, "gv_weapon_shader_quality", 1.0f},
    {87, "gv_actor_shader_quality", 1.0f},
    {88, "gv_vehicle_shader_quality", 1.0f},
    {89, "gv_shadow_quality", 2.0f},
    {90, "gv_post_processing", 1.0f},
    {91, "gv_dof_cutoff_value", 6.0f},
    {92, "gv_use_verbose_logging", 0.0f},
    {93, "gv_shadow_bias_scale", 1.0f},
    {94, "gv_draw_memory_graph", 0.0f},
    {95, "gv_dynamic_debris_per_tile", 10.0f},
    {96, "gv_tex_lod_cutoff", 90.0f},
    {97, "gv_friendly_fire", 0.0f},
    {98, "gv_sfxvolume", 1.0f},
    {99, "gv_diag_timing", 1.0f},
    {100, "gv_diag_controls", 0.0f},
    {101, "gv_enable_tree_collision", 1.0f},
    {102, "gv_respawn_delay", 10000.0f},
    {103, "gv_screenwidth", 800.0f},
    {104, "gv_screenheight", 600.0f},
    {105, "gv_rendering_safe_mode", 0.0f},
    {106, "gv_o_tex_quality", 2.0f},
    {107, "gv_o_post_process", 1.0f},
    {108, "gv_o_water_quality", 1.0f},
    {109, "gv_o_terrain_quality", 2.0f},
    {110, "gv_o_fsaa", 0.0f},
    {111, "gv_o_shader_quality", 2.0f},
    {112, "gv_o_view_dist", 3800.0f},
    {113, "gv_o_god_ray_amt", 0.0f},
    {114, "gv_o_humans", 1.0f},
    {115, "gv_gui_panels", 1.0f},
};

TEST(ConsoleVariables, EveryRowHasItsNameAndDefault) {
    // An ASSERT, because the loop indexes ConsoleVariables with the rows listed here; if this list
    // were the longer one, going on would read past the end of the table.
    ASSERT_EQ(sizeof(kDefaults) / sizeof(kDefaults[0]), static_cast<size_t>(CONSOLE_VARIABLE_COUNT));
    for (const DefaultCase& c : kDefaults) {
        EXPECT_STREQ(ConsoleVariables[c.row].name, c.name) << "row " << c.row;
        // Checks the current value as well as the stored default. This holds only while no earlier
        // test has left a variable changed.
        EXPECT_FLOAT_EQ(ConsoleVariables[c.row].value, c.value) << c.name;
        EXPECT_FLOAT_EQ(ConsoleVariables[c.row].defaultValue, c.value) << c.name;
    }
}

TEST(ConsoleVariables, EnumNamesTheRows) {
    EXPECT_STREQ(ConsoleVariables[GV_SHOWFPS].name, "gv_showfps");
    EXPECT_STREQ(ConsoleVariables[GV_USE_LOGFILE].name, "gv_use_logfile");
    EXPECT_STREQ(ConsoleVariables[GV_CIV_DENSITY_2].name, "gv_civ_density");
    EXPECT_STREQ(ConsoleVariables[GV_O_HUMANS].name, "gv_o_humans");
    // Written as a number to pin the constant to the second row of that name; the name check above
    // would also pass for row 24.
    EXPECT_EQ(GV_CIV_DENSITY_2, 31);
    // Ties the end of the enum to the size of the table: 116 rows make the last index 115. A row
    // added to the table but not to the enum fails here.
    EXPECT_EQ(GV_GUI_PANELS, CONSOLE_VARIABLE_COUNT - 1);
}

TEST(ConsoleVariables, LookupIgnoresCaseTakesTheFirstMatchAndRefusesOverLongNames) {
    struct Case {
        std::string name;
        int row;
    };
    // Names must match in full: one letter too few or a trailing blank finds nothing.
    // gv_civ_density gives 24, not 31, because the search stops at the first match. The
    // 64-character name stands for names over the length limit, which give the same -1 as unknown
    // ones.
    const Case cases[] = {
        {"gv_showfps", 0},          {"GV_SHOWFPS", 0}, {"Gv_Use_LogFile", 36}, {"gv_civ_density", 24},
        {"gv_o_humans", 114},       {"gv_showfp", -1}, {"gv_showfps ", -1},    {"", -1},
        {std::string(64, 'g'), -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindConsoleVariable(c.name.c_str()), c.row) << "'" << c.name << "'";
    }
    // A null name is allowed and answers like an unknown one, so callers have a single failure
    // value to test.
    EXPECT_EQ(FindConsoleVariable(nullptr), -1);
}

TEST(ConsoleVariables, GetAndSetByName) {
    // Setting returns 1 when the name is found. Only row 24 changes, so the second row of that
    // name can be reached by index but not by name.
    EXPECT_EQ(SetConsoleVariable("GV_CIV_DENSITY", 2.0f), 1);
    EXPECT_FLOAT_EQ(ConsoleVariables[GV_CIV_DENSITY].value, 2.0f);
    EXPECT_FLOAT_EQ(ConsoleVariables[GV_CIV_DENSITY_2].value, 0.0f);
    EXPECT_FLOAT_EQ(GetConsoleVariable("gv_civ_density"), 2.0f);

    EXPECT_EQ(SetConsoleVariable("gv_nothing", 5.0f), 0);
    // An unknown name reads as -99999, an ordinary float, so a caller that doesn't compare against
    // it would go on computing with that number. The failed set above must not have created the
    // variable.
    EXPECT_FLOAT_EQ(GetConsoleVariable("gv_nothing"), -99999.0f);

    // Serves twice: it checks that a reset brings 2 back to the default of 1, and it leaves the
    // shared table clean for whichever test runs next.
    ResetConsoleVariables();
    EXPECT_FLOAT_EQ(ConsoleVariables[GV_CIV_DENSITY].value, 1.0f);
}

}  // namespace
