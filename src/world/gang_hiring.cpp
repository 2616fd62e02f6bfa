// The list of gangsters the local gang can hire: generated at random, priced by
// their skills and sorted by the column the player picks.
#include <cstdlib>

#include "world/game_world.h"
#include "world/gang.h"

// Column -1 matches no real column, so the first GenerateHireableGangsters call is certain to sort
// the list.
HireableList HireableGangsters = {{}, -1, 0};

namespace {

constexpr int SORT_AVERAGE = 0;
constexpr int SORT_WAGE = 1;
constexpr int SORT_PRICE = 2;
constexpr int SORT_AVERAGE_AGAIN = 3;
constexpr int SORT_FIRST_SKILL = 4;
constexpr int SORT_LAST_SKILL = 8;

int32_t LocalGangType() {
    const CGang* gang = GangAt(PLAYER_GANG);
    return gang ? gang->gangType : 0;
}

void GenerateRow(GangMember* row) {
    row->used = 1;
    row->gang = PLAYER_GANG;
    row->hired = 0;
    // Each gang type owns three consecutive numbers: type 4 gives 12, 13 or 14.
    row->model = std::rand() % 3 + 3 * LocalGangType();
    int32_t sum = 0;
    for (float& skill : row->skills) {
        skill = static_cast<float>(std::rand() % 100);
        sum += static_cast<int32_t>(skill);
    }
    // Whole division drops the remainder, so skills adding up to 253 average 50. Price and wage
    // are built on this cut value, which must therefore be set before them.
    int32_t average = sum / GANG_SKILL_COUNT;
    row->average = static_cast<float>(average);
    row->price = HirePrice(row->average);
    row->wage = static_cast<int32_t>(std::rand() % 15 + row->average * 7.2f);
}

// Keys are whole numbers, with fractions cut off. An unknown column gives 0 for every row, so all
// rows compare equal.
int32_t SortKey(const GangMember* row, int32_t column) {
    switch (column) {
        case SORT_AVERAGE:
        case SORT_AVERAGE_AGAIN:
            return static_cast<int32_t>(row->average);
        case SORT_WAGE:
            return row->wage;
        case SORT_PRICE:
            return row->price;
        default:
            if (column >= SORT_FIRST_SKILL && column <= SORT_LAST_SKILL) {
                return static_cast<int32_t>(row->skills[column - SORT_FIRST_SKILL]);
            }
            return 0;
    }
}

void SortRows() {
    std::qsort(HireableGangsters.rows, HIREABLE_GANGSTER_COUNT, sizeof(GangMember), CompareHireableGangsters);
}

}  // namespace

// An average of 50 gives a span of 250, so the price is 1750 plus 0 to 249.
int32_t HirePrice(float average) {
    // The random part spans five times the average; a gangster whose skills
    // average 0 has no random part (and costs nothing).
    int32_t span = static_cast<int32_t>(average * 5.0f);
    int32_t spread = span > 0 ? std::rand() % span : 0;
    return static_cast<int32_t>(spread + average * 35.0f);
}

// qsort passes no context, so the column and order come from HireableGangsters and must be stored
// there before SortRows runs. An order other than 0 or 1 makes all rows equal.
int CompareHireableGangsters(const void* a, const void* b) {
    int32_t column = HireableGangsters.sortColumn;
    int32_t ka = SortKey(static_cast<const GangMember*>(a), column);
    int32_t kb = SortKey(static_cast<const GangMember*>(b), column);
    int result = ka > kb ? 1 : (ka < kb ? -1 : 0);
    if (HireableGangsters.sortOrder == 0) return result;
    if (HireableGangsters.sortOrder == 1) return -result;
    return 0;
}

// Used rows come before free ones, and higher ranks before lower. Members of equal rank compare
// equal, and qsort promises no particular order among those.
int CompareGangMembers(const void* a, const void* b) {
    const GangMember* x = static_cast<const GangMember*>(a);
    const GangMember* y = static_cast<const GangMember*>(b);
    if (x->used && !y->used) return -1;
    if (!x->used && y->used) return 1;
    if (x->used && y->used) {
        if (x->rank > y->rank) return -1;
        if (x->rank < y->rank) return 1;
    }
    return 0;
}

void GenerateHireableGangsters(uint8_t allRows) {
    for (GangMember& row : HireableGangsters.rows) {
        // Without allRows a row still marked used keeps its gangster, so clearing used is what
        // frees a row for replacement.
        if (allRows || !row.used) GenerateRow(&row);
    }
    // Any other sorting in force is dropped here in favour of ascending average.
    if (HireableGangsters.sortColumn != 0 || HireableGangsters.sortOrder != 0) {
        HireableGangsters.sortColumn = 0;
        HireableGangsters.sortOrder = 0;
        SortRows();
    }
}

void SortHireableGangsters(int32_t column, int32_t order) {
    // Asking again for the current column and order leaves the rows where they are.
    if (column == HireableGangsters.sortColumn && order == HireableGangsters.sortOrder) return;
    HireableGangsters.sortColumn = column;
    HireableGangsters.sortOrder = order;
    SortRows();
}
