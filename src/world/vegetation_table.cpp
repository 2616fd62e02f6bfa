#include "world/vegetation_table.h"

float VegetationRows[VEGETATION_ROW_LIMIT][4] = {};
int32_t VegetationRowCount = 0;
