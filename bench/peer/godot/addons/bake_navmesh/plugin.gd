# Godot 3.2 bakes navigation meshes only in the editor, so the navigation workload's mesh is baked
# here, from the same floor and boxes and with the same Recast settings as our side, and saved for
# the game to load. Run: godot3-server --path DIR -e -- bake_navmesh
tool
extends EditorPlugin


func _box(parent, center, size):
	var mi = MeshInstance.new()
	var cube = CubeMesh.new()
	cube.size = size
	mi.mesh = cube
	mi.translation = center
	parent.add_child(mi)


func _enter_tree():
	if not "bake_navmesh" in OS.get_cmdline_args():
		return
	var nmi = NavigationMeshInstance.new()
	var mesh = NavigationMesh.new()
	mesh.set("cell/size", 0.15)
	mesh.set("cell/height", 0.1)
	mesh.set("agent/radius", 0.5)
	mesh.set("agent/height", 2.0)
	mesh.set("agent/max_climb", 0.4)
	mesh.set("agent/max_slope", 45.0)
	mesh.set("region/min_size", 1.0)
	mesh.set("region/merge_size", 3.0)
	mesh.set("edge/max_length", 12.0)
	mesh.set("edge/max_error", 1.3)
	mesh.set("detail/sample_distance", 6.0)
	mesh.set("detail/sample_max_error", 1.0)
	nmi.navmesh = mesh
	_box(nmi, Vector3(0, -0.5, 0), Vector3(60, 1, 60))
	for b in [[-15, -15, 3, 3], [10, -12, 5, 1.5], [0, 0, 4, 4], [-12, 12, 1.5, 6], [15, 15, 3, 3], [22, -2, 1.5, 5]]:
		_box(nmi, Vector3(b[0], 1, b[1]), Vector3(2 * b[2], 2, 2 * b[3]))
	NavigationMeshGenerator.bake(mesh, nmi)
	# Recast walks the boxes' tops too; on our side obstacles are never walked on, so the
	# polygons above the floor go (an agent snapped onto a box would have nowhere to go).
	var verts = mesh.get_vertices()
	var keep = []
	for i in range(mesh.get_polygon_count()):
		var poly = mesh.get_polygon(i)
		var floor_poly = true
		for v in poly:
			if verts[v].y > 1.0:
				floor_poly = false
		if floor_poly:
			keep.append(poly)
	mesh.clear_polygons()
	for poly in keep:
		mesh.add_polygon(poly)
	var err = ResourceSaver.save("res://navmesh.tres", mesh)
	print("BAKED polygons=%d error=%d" % [mesh.get_polygon_count(), err])
	nmi.free()
	get_tree().quit()
