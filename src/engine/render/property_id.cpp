/*
 * Interns names in one process-wide table: a map finds the id of a known name, and a vector
 * indexed by id leads back to the name.
 */
#include "engine/render/property_id.h"

#include <map>
#include <vector>

namespace engine {

namespace {
struct Table {
    std::map<std::string, int, std::less<>> ids;
    // The empty entry occupies index 0, so the first name gets id 1.
    std::vector<std::string> names{""};
};
Table& table() {
    static Table t;
    return t;
}
}  // namespace

int propertyId(std::string_view name) {
    Table& t = table();
    if (auto it = t.ids.find(name); it != t.ids.end()) return it->second;
    const int id = static_cast<int>(t.names.size());
    t.names.emplace_back(name);
    t.ids.emplace(std::string(name), id);
    return id;
}

std::string propertyName(int id) {
    const Table& t = table();
    return id > 0 && static_cast<std::size_t>(id) < t.names.size() ? t.names[static_cast<std::size_t>(id)] : std::string();
}

}  // namespace engine
