#pragma once
// Scene and prefab files.
//
// A scene file is {"objects": [entry, ...]}. An entry is an object:
//   {"name", "active", "layer", "tag", "position", "rotation" (Euler degrees), "scale",
//    "navigationStatic", "components": [{"type": "Stacker", "enabled": true, <field>: value}],
//    "children": [entry, ...]}
// or a prefab instance: {"prefab": "Customer", <any key above>, "overrides":
//    {"./Seat:Skami": {<field>: value}, ".:Customer": {...}}} where the prefab's own file,
//    assets/prefabs/<name>.json, holds one entry. Inside a prefab, paths may start at its root
//    ("./Seat"). References are paths from the scene root ("Salon/WashChair/Seat", a component
//    as "Salon/WashChair:Skami"), resolved once every object exists.
// A file nests at most kMaxDataDepth (100) levels of lists and objects, a prefab 16 prefabs deep;
// deeper data is refused before it is read, as building it would recurse past the stack. A load
// makes at most 50000 objects (prefabs holding many of each other multiply).
// A load either places everything or nothing: on any error the objects built so far are freed
// and the message names the file, the JSON path and the problem.
#include <optional>
#include <string>
#include <vector>

namespace engine {

class World;
class GameObject;
class Transform;

// Builds a scene from a file and returns its roots, placed (hooks run) unless `place` is false
// (the caller places them then). On failure returns nothing, with the message in `error` (logged
// when `error` is null).
std::optional<std::vector<GameObject*>> LoadSceneFile(World& world, const std::string& file,
                                                      bool place = true, std::string* error = nullptr);
// The same from text, `file` naming it in messages.
std::optional<std::vector<GameObject*>> LoadSceneText(World& world, const std::string& text,
                                                      const std::string& file, bool place = true,
                                                      std::string* error = nullptr);

// One instance of the prefab assets/prefabs/<name>.json under `parent` (a root when null),
// placed: its hooks run as for any new object under that parent. Null when the prefab is
// missing or bad, with the loader's message in `error` (logged when `error` is null), when
// instances made from the hooks of instances nest more than 16 deep, and when its own hooks
// freed it at once (a scene swapped from them).
GameObject* InstantiatePrefab(World& world, const std::string& name, Transform* parent,
                              std::string* error = nullptr);

// Layer names usable in data in place of numbers.
void SetLayerNames(const std::vector<std::string>& names);
int LayerIndex(const std::string& name);  // -1 when unknown

}  // namespace engine
