// The city's step in every frame, run by the render-group update.
#pragma once

class CCity;

// Lets the smoke points of destroyed buildings emit particles now and then.
void UpdateCityAtCamera(CCity* city);
