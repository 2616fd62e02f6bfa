// Links between the cells and the city's traffic and human nodes.
#pragma once

class CCity;

// Gives every cell the first four traffic nodes and the first four human nodes
// that lie on it, and logs how many of each found a cell.
void AssignNodesToTiles(CCity* city);
