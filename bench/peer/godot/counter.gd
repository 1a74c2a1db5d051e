# One scripted component: what 10,000 of them cost is the workload.
extends Node

var value = 0.0


func _process(delta):
	value += delta * 1.5
