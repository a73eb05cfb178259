# Each mesh file of the plant, as Godot imported it, rendered in a scene of
# its own: a camera framing its box, a directional light from the camera's
# side and above, and a blue background. The plant must cover a good part
# of the picture, and its pixels must be lit and vary with the light's
# angle to each face: one flat dark silhouette, as a file without normals
# gave, fails.
#   godot3 --path FOLDER -s check.gd     (FOLDER holds bush.glb and bush.obj)
extends SceneTree

const FILES = ["bush.glb", "bush.obj"]
const SETTLE = 4  # frames drawn before the picture is read

var index = 0
var frames = 0
var world = null
var good = true


func _init():
	show(FILES[0])


func show(name):
	if world != null:
		world.queue_free()
	world = Spatial.new()
	root.add_child(world)
	var plant = null
	var loaded = load("res://" + name)
	if loaded is PackedScene:
		plant = loaded.instance()
	elif loaded is Mesh:
		plant = MeshInstance.new()
		plant.mesh = loaded
	if plant == null:
		print(name, ": not imported")
		good = false
		return
	world.add_child(plant)
	var box = box_of(plant, Transform())
	var middle = box.position + box.size / 2
	var reach = max(box.size.x, max(box.size.y, box.size.z))
	var camera = Camera.new()
	world.add_child(camera)
	camera.look_at_from_position(middle + Vector3(0, 0.2, 1.6) * reach, middle, Vector3.UP)
	camera.far = reach * 10
	camera.current = true
	var light = DirectionalLight.new()
	world.add_child(light)
	light.look_at_from_position(middle + Vector3(1, 1, 1), middle, Vector3.UP)
	print(name, ": box ", box)


# The box of every mesh under node, in node's parent's frame.
func box_of(node, to_parent):
	var frame = to_parent
	if node is Spatial:
		frame = to_parent * node.transform
	var box = null
	if node is MeshInstance and node.mesh != null:
		box = frame.xform(node.mesh.get_aabb())
	for child in node.get_children():
		var inner = box_of(child, frame)
		if inner != null:
			box = inner if box == null else box.merge(inner)
	return box


func _idle(_delta):
	if world == null:
		return true
	frames += 1
	if frames < SETTLE:
		return false
	judge(FILES[index])
	index += 1
	frames = 0
	if index == len(FILES):
		print("GODOT CHECK " + ("PASSED" if good else "FAILED"))
		quit()
		return true
	show(FILES[index])
	return false


# The plant's pixels are those that are not the background's blue.
func judge(name):
	var image = root.get_texture().get_data()
	image.lock()
	var count = 0
	var sum = 0.0
	var squares = 0.0
	var brightest = 0.0
	for y in range(0, image.get_height(), 2):
		for x in range(0, image.get_width(), 2):
			var c = image.get_pixel(x, y)
			if c.b > 0.9 and c.r < 0.1 and c.g < 0.1:
				continue
			var l = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b
			count += 1
			sum += l
			squares += l * l
			brightest = max(brightest, l)
	image.unlock()
	var pixels = image.get_width() * image.get_height() / 4
	var mean = sum / max(count, 1)
	var spread = sqrt(max(squares / max(count, 1) - mean * mean, 0))
	var problems = ""
	if count < pixels / 50:
		problems += "; the plant covers too little of the picture"
	if brightest < 0.15:
		problems += "; it is dark"
	if spread < 0.02:
		problems += "; its shading does not vary"
	print("%s: %d pixels of the plant, brightness %.3f on the average, %.3f at most, spread %.3f%s"
			% [name, count, mean, brightest, spread, problems])
	if problems != "":
		good = false
