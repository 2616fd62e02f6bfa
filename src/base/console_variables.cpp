/*
 * Holds the live settings as one global array of floats, together with the access to them by name.
 * Code that knows its setting indexes the array with a ConsoleVariableIndex constant, while text
 * from the console goes through FindConsoleVariable, a linear scan that the get and set functions
 * share. The console's interpreter finds the row and then writes the value itself, so
 * SetConsoleVariable is not the only way in. Nothing is announced when a value changes: a reader
 * sees it the next time it looks at the row.
 */
#include "base/console_variables.h"

#include "base/console_names.h"

// Each row is a name, the current value and the default, and the row's position must equal its
// ConsoleVariableIndex constant: gv_musicvolume sits at 11, as GV_MUSICVOLUME says. A row inserted
// in the middle would shift the later ones under the wrong constants, so a new variable goes at
// the end, with a new constant and a higher CONSOLE_VARIABLE_COUNT. The two numbers start out
// equal, so that a reset gives back the start-up state. If the count is larger than the list, the
// remaining rows are zero-filled and have empty names.
ConsoleVariableRow ConsoleVariables[CONSOLE_VARIABLE_COUNT] = {
    {"gv_showfps", 1.0f, 1.0f},
    {"gv_freelook", 1.0f, 1.0f},
    {"gv_windowed", 0.0f, 0.0f},
    {"gv_vsync", 1.0f, 1.0f},
    {"gv_specular", 1.0f, 1.0f},
    {"gv_shadows", 1.0f, 1.0f},
    {"gv_resolution", 2.0f, 2.0f},
    {"gv_clipping", 1.0f, 1.0f},
    {"gv_weather", 0.0f, 0.0f},
    {"gv_reversemode", 1.0f, 1.0f},
    {"gv_skidmarks", 1.0f, 1.0f},
    {"gv_musicvolume", 0.4f, 0.4f},
    {"gv_worldspeed", 300.0f, 300.0f},
    {"gv_node_diagnostics", 0.0f, 0.0f},
    {"gv_show_intro", 1.0f, 1.0f},
    {"gv_num_actors", 900.0f, 900.0f},
    {"gv_num_vehicles", 650.0f, 650.0f},
    {"gv_actor_shadows", 1.0f, 1.0f},
    {"gv_vehicle_shadows", 1.0f, 1.0f},
    {"gv_viewdistance", 1.0f, 1.0f},
    {"gv_use_ref_texture", 0.0f, 0.0f},
    {"gv_texture_lod", 0.0f, 0.0f},
    {"gv_ragdolls", 0.0f, 0.0f},
    {"gv_paused", 0.0f, 0.0f},
    {"gv_civ_density", 1.0f, 1.0f},
    {"gv_actordistance", 30.0f, 30.0f},
    {"gv_objectdistance", 40.0f, 40.0f},
    {"gv_vehicledistance", 50.0f, 50.0f},
    {"gv_vehicle_texture_lod", 0.0f, 0.0f},
    {"gv_actor_texture_lod", 0.0f, 0.0f},
    {"gv_victory_score", 40000.0f, 40000.0f},
    {"gv_civ_density", 0.0f, 0.0f},
    {"gv_traffic_density", 0.0f, 0.0f},
    {"gv_mastervolume", 0.6f, 0.6f},
    {"gv_effectsvolume", 1.0f, 1.0f},
    {"gv_show_network_status", 1.0f, 1.0f},
    {"gv_use_logfile", 1.0f, 1.0f},
    {"gv_debug_shadow_maps", 0.0f, 0.0f},
    {"gv_shadow_type", 0.0f, 0.0f},
    {"gv_render_scene", 1.0f, 1.0f},
    {"gv_log_net_traffic", 0.0f, 0.0f},
    {"gv_msaa_amount", 0.0f, 0.0f},
    {"gv_render_debuglines", 0.0f, 0.0f},
    {"gv_water_quality", 1.0f, 1.0f},
    {"gv_glow_effect", 1.0f, 1.0f},
    {"gv_reflective_water_bump_amt", 0.25f, 0.25f},
    {"gv_water_reflection_amt", 2.0f, 2.0f},
    {"gv_actor_turn_rate", 0.1f, 0.1f},
    {"gv_bloom_quality", 2.0f, 2.0f},
    {"gv_blur_width", 4.0f, 4.0f},
    {"gv_highlight_threshold", 0.45f, 0.45f},
    {"gv_scene_blend", 1.1f, 1.1f},
    {"gv_glow_blend", 1.3f, 1.3f},
    {"gv_physics_iterations", 5.0f, 5.0f},
    {"gv_do_physics", 1.0f, 1.0f},
    {"gv_do_gangAI", 1.0f, 1.0f},
    {"gv_debug_openal", 0.0f, 0.0f},
    {"gv_num_openal_sources", 16.0f, 16.0f},
    {"gv_debug_physics", 0.0f, 0.0f},
    {"gv_city_wireframe", 0.0f, 0.0f},
    {"gv_terrain_quality", 1.0f, 1.0f},
    {"gv_debug_motion_blur", 0.0f, 0.0f},
    {"gv_motion_blur_amt", 0.5f, 0.5f},
    {"gv_shader_quality", 0.0f, 0.0f},
    {"gv_shadow_map_filtering", 1.0f, 1.0f},
    {"gv_texture_filtering", 1.0f, 1.0f},
    {"gv_load_default_options", 1.0f, 1.0f},
    {"gv_use_meshes", 0.0f, 0.0f},
    {"gv_use_low_default_options", 0.0f, 0.0f},
    {"gv_force_city_render_technique", -1.0f, -1.0f},
    {"gv_force_mesh_render_technique", -1.0f, -1.0f},
    {"gv_force_hlsl", 1.0f, 1.0f},
    {"gv_netgraph", 1.0f, 1.0f},
    {"gv_simulate_low_fps", 0.0f, 0.0f},
    {"gv_render_heat_blur", 1.0f, 1.0f},
    {"gv_insta_gib", 0.0f, 0.0f},
    {"gv_lightmap_depth_bias", -1.0f, -1.0f},
    {"gv_basement_render_quality", 2.0f, 2.0f},
    {"gv_dynamic_grass_density", 90.0f, 90.0f},
    {"gv_ghost_client_mode", 1.0f, 1.0f},
    {"gv_dynamic_grass_distance", 160.0f, 160.0f},
    {"gv_disable_sounds", 0.0f, 0.0f},
    {"gv_force_physx_software", 0.0f, 0.0f},
    {"gv_animation_compression_ratio", 0.01f, 0.01f},
    {"gv_texture_quality", 0.0f, 0.0f},
    {"gv_do_bloom_star", 0.0f, 0.0f},
    {"gv_weapon_shader_quality", 1.0f, 1.0f},
    {"gv_actor_shader_quality", 1.0f, 1.0f},
    {"gv_vehicle_shader_quality", 1.0f, 1.0f},
    {"gv_shadow_quality", 2.0f, 2.0f},
    {"gv_post_processing", 1.0f, 1.0f},
    {"gv_dof_cutoff_value", 6.0f, 6.0f},
    {"gv_use_verbose_logging", 0.0f, 0.0f},
    {"gv_shadow_bias_scale", 1.0f, 1.0f},
    {"gv_draw_memory_graph", 0.0f, 0.0f},
    {"gv_dynamic_debris_per_tile", 10.0f, 10.0f},
    {"gv_tex_lod_cutoff", 90.0f, 90.0f},
    {"gv_friendly_fire", 0.0f, 0.0f},
    {"gv_sfxvolume", 1.0f, 1.0f},
    {"gv_diag_timing", 1.0f, 1.0f},
    {"gv_diag_controls", 0.0f, 0.0f},
    {"gv_enable_tree_collision", 1.0f, 1.0f},
    {"gv_respawn_delay", 10000.0f, 10000.0f},
    {"gv_screenwidth", 800.0f, 800.0f},
    {"gv_screenheight", 600.0f, 600.0f},
    {"gv_rendering_safe_mode", 0.0f, 0.0f},
    {"gv_o_tex_quality", 2.0f, 2.0f},
    {"gv_o_post_process", 1.0f, 1.0f},
    {"gv_o_water_quality", 1.0f, 1.0f},
    {"gv_o_terrain_quality", 2.0f, 2.0f},
    {"gv_o_fsaa", 0.0f, 0.0f},
    {"gv_o_shader_quality", 2.0f, 2.0f},
    {"gv_o_view_dist", 3800.0f, 3800.0f},
    {"gv_o_god_ray_amt", 0.0f, 0.0f},
    {"gv_o_humans", 1.0f, 1.0f},
    {"gv_gui_panels", 1.0f, 1.0f},
};

// A null name matches no row and gives -1, as an unknown one does. "GV_VSYNC" gives 3, because
// letter case is ignored.
int FindConsoleVariable(const char* name) {
    for (int row = 0; row < CONSOLE_VARIABLE_COUNT; ++row) {
        if (ConsoleNameEquals(ConsoleVariables[row].name, name)) {
            // The first match wins, so "gv_civ_density" stops at row 24, which starts at 1, and
            // the 0 in row 31 is reached by index only.
            return row;
        }
    }
    return -1;
}

// The missing marker is an ordinary float, so a variable that was set to -99999 looks the same as
// an unknown name; FindConsoleVariable tells the two apart.
float GetConsoleVariable(const char* name) {
    int row = FindConsoleVariable(name);
    return row < 0 ? CONSOLE_VARIABLE_MISSING : ConsoleVariables[row].value;
}

// The value is stored as given, without a range or finite check; for console lines the finite
// check is made earlier, by ConsoleExecute.
int SetConsoleVariable(const char* name, float value) {
    int row = FindConsoleVariable(name);
    if (row < 0) {
        return 0;
    }
    ConsoleVariables[row].value = value;
    return 1;
}

// Walks the rows rather than the names, so the repeated gv_civ_density row is restored too. A
// gv_worldspeed changed to 250 goes back to 300.
void ResetConsoleVariables() {
    for (ConsoleVariableRow& row : ConsoleVariables) {
        row.value = row.defaultValue;
    }
}
