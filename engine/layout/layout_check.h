#pragma once
#include <set>
#include <string>
#include <vector>

namespace eng {
class Object;
class Resources;
}  // namespace eng

namespace eng::layout {

struct Template;

// What can be measured on a laid-out instance: a text larger than its rectangle (it spills
// out, or lines are cut), and two siblings whose texts or controls cover each other (a tap
// would be ambiguous, a label unreadable), and a control on the rim of the framed panel it
// sits on. `mayOverlap` lists node paths the file allows to
// overlap their siblings. Each finding names the file and the node path.
std::vector<std::string> CheckGeometry(Object* root, const std::string& file, const std::set<std::string>& mayOverlap);

// A nested-template cycle reachable from `path` ("A -> B -> A"), or "" when there is none.
std::string FindNestedCycle(Resources& res, const std::string& path);

}  // namespace eng::layout
