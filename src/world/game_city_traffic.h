// The traffic nodes of an online game's city: one at the middle of every street
// tile between two intersections, the points where the server's traffic spawns
// and the destinations it drives to. The server and every client lay the same.
#pragma once

class CCity;

// Replaces the city's traffic node list with one node per street tile (not the
// intersections) of the game city's grid; the nodes are assigned to their tiles
// with the human nodes (AssignNodesToTiles).
void PlaceGameCityTrafficNodes(CCity* city);
