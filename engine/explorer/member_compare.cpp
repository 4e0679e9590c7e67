/*
 * Orders folder members for the explorer's tables and rearranges the member array to match. Each
 * comparison receives pointers to array slots, unwraps them through one helper and answers
 * negative, zero or positive. sortmembers hands raw pointers to quicksort and then returns them to
 * their owners in the new order. sortmemberskeepingselection wraps it with a mark on the selected
 * member, because a row number means nothing once the rows have moved.
 */
#include "engine/explorer/member_compare.h"

#include <cstring>
#include <vector>

#include "engine/explorer/project_explorer.h"
#include "engine/graphics/kv_table.h"

namespace {

const DirMember* member(const void* p) { return *static_cast<const DirMember* const*>(p); }

int bytes(const std::string& a, const std::string& b) {
    // std::string compares chars through char_traits<char>, which compares
    // as unsigned char.
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

template <typename T>
int newerfirst(T a, T b) {
    // The larger value gives -1 and so sorts first: years 2024 and 2023 give -1. Comparing instead
    // of subtracting cannot overflow.
    return a > b ? -1 : a < b ? 1 : 0;
}

}  // namespace

int comparemembername(const void* a, const void* b) {
    const DirMember* x = member(a);
    const DirMember* y = member(b);
    if (!x->HasName() || !y->HasName()) return 0;
    return bytes(x->name, y->name);
}

int comparememberdate(const void* a, const void* b) {
    const DirMember* x = member(a);
    const DirMember* y = member(b);
    if (int c = newerfirst(x->year, y->year)) return c;
    if (int c = newerfirst(x->month, y->month)) return c;
    return newerfirst(x->day, y->day);
}

int comparememberext(const void* a, const void* b) {
    const std::string x = member(a)->GetExtension();
    const std::string y = member(b)->GetExtension();
    if (x.empty() || y.empty()) return x.empty() == y.empty() ? 0 : x.empty() ? -1 : 1;
    return bytes(x, y);
}

int comparemembersize(const void* a, const void* b) { return newerfirst(member(a)->size, member(b)->size); }

int comparemembernotes(const void* a, const void* b) {
    const auto* x = dynamic_cast<const DirProjectMember*>(member(a));
    const auto* y = dynamic_cast<const DirProjectMember*>(member(b));
    const bool xn = x && x->hasnotes, yn = y && y->hasnotes;
    // When only the first has notes the answer is 1, which puts it after the member without.
    if (!xn || !yn) return xn == yn ? 0 : xn ? 1 : -1;
    return bytes(x->notes, y->notes);
}

void sortmembers(KvDirExplorer& explorer, quicksortcmp compare) {
    std::vector<DirMember*> order;
    order.reserve(explorer.members.size());
    // From here until the reset loop the vector alone holds the members, so the function must not
    // be left in between.
    for (auto& m : explorer.members) order.push_back(m.release());
    quicksort(order.data(), order.size(), sizeof(DirMember*), compare);
    for (size_t i = 0; i < order.size(); ++i) explorer.members[i].reset(order[i]);
}

void sortmemberskeepingselection(KvDirProjectExplorer& explorer, KvTable& table, quicksortcmp compare) {
    const int32_t selected = table.selectedrow;
    // Every file's mark is rewritten, so one left by an earlier sort cannot be mistaken for the
    // selection.
    for (int32_t i = 0; DirProjectMember* m = explorer.GetProjectFile(i); ++i) m->sortmark = i == selected ? 1 : 0;
    if (compare) sortmembers(explorer, compare);
    if (selected < 0) return;
    for (int32_t i = 0; DirProjectMember* m = explorer.GetProjectFile(i); ++i) {
        if (m->sortmark) {
            table.SelectRow(i);
            table.ScrollToSelection();
            break;
        }
    }
}
