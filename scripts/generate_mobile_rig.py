#!/usr/bin/env python3
"""Writes assets/prefabs/player_rig_mobile.json: the desktop rig (player_rig.json) plus the phone's
on-screen controls, in a 1280 x 720 reference canvas:

- three layouts, switched by the button at the top left ("Buttons", "Wheel", "Tilt"): slide-over steering
  buttons, a steering wheel or tilt on the left; throttle, brake and hand brake on the right, above the dashboard;
- a panel of the other commands (boost, reset, camera, lights, gears, trailer) that slides down from the top.

Every control writes a gamepad or keyboard control that the players' bindings already read."""
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
_next = [100]


def nid():
    _next[0] += 1
    return _next[0]


def rect(anchor=(0.5, 0.5), pivot=(0.5, 0.5), pos=(0, 0), size=(0, 0), anchor_max=None):
    return {"type": "RectTransform", "fields": {"anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
            "pivot": list(pivot), "anchoredPosition": [pos[0], pos[1], 0], "sizeDelta": list(size)}}


def image(color, texture="ui_rounded.png", target=True):
    return {"type": "Image", "fields": {"color": list(color), "pointerTarget": target, "texture": texture}}


def caption(s, size=22):
    return {"name": "Caption", "components": [rect((0, 0), (0.5, 0.5), anchor_max=(1, 1)),
            {"type": "Text", "fields": {"text": s, "fontSize": size, "horizontalAlign": "Center", "verticalAlign": "Middle",
                                        "color": [1, 1, 1, 0.95]}}]}


def obj(name, comps, children=(), oid=None, active=True):
    o = {"name": name, "components": comps}
    if oid is not None: o["id"] = oid
    if not active: o["active"] = False
    if children: o["children"] = list(children)
    return o


PEDAL = (0.1, 0.12, 0.16, 0.55)


def press(name, label, path, anchor, pivot, pos, size, color=PEDAL, font=24):
    return obj(name, [rect(anchor, pivot, pos, size), image(color),
                      {"type": "OnScreenButtonCustom", "fields": {"m_ControlPath": path}}], [caption(label, font)])


def slide(name, label, path, pos):
    return obj(name, [rect((0, 0), (0, 0), pos, (150, 150)), image(PEDAL),
                      {"type": "OnScreenTriggerEnterExit", "fields": {"m_ControlPath": path}}], [caption(label, 40)])


def pedals():
    # Right hand, above the dashboard (bottom right, 190 high).
    return [press("Throttle", "GAS", "<Gamepad>/rightTrigger", (1, 0), (1, 0), (-24, 232), (150, 190)),
            press("Brake", "BRAKE", "<Gamepad>/leftTrigger", (1, 0), (1, 0), (-190, 232), (130, 130), font=20),
            press("HandBrake", "HAND", "<Gamepad>/buttonEast", (1, 0), (1, 0), (-190, 378), (130, 70), font=20)]


def layouts():
    buttons = obj("Buttons", [rect((0, 0), (0.5, 0.5), anchor_max=(1, 1))],
                  [slide("SteerLeft", "<", "<Keyboard>/a", (24, 24)), slide("SteerRight", ">", "<Keyboard>/d", (190, 24))] + pedals(),
                  oid=nid())
    wheel = obj("Wheel", [rect((0, 0), (0.5, 0.5), anchor_max=(1, 1))], [
        obj("SteeringWheel", [rect((0, 0), (0.5, 0.5), (170, 170), (280, 280)), image((0.85, 0.88, 0.92, 0.75), "ui_ring.png"),
                              {"type": "SteerWheelControlUI", "fields": {"m_ControlPath": "<Gamepad>/leftStick/x",
                                                                         "MaxSteerWheelAngle": 180, "SteerWheelToDefaultSpeed": 360}}],
            [obj("TopMark", [rect((0.5, 1), (0.5, 1), (0, -6), (22, 54)), image((1, 0.55, 0.15, 0.95), target=False)])]),
    ] + pedals(), oid=nid())
    tilt = obj("Tilt", [rect((0, 0), (0.5, 0.5), anchor_max=(1, 1))], [
        obj("TiltSteering", [{"type": "AccelerometerControl", "fields": {"m_ControlPath": "<Gamepad>/leftStick/x",
                                                                         "DeadZone": 5, "MaxAngle": 45, "AccelerometerLerpSpeed": 500}}]),
        obj("TiltHint", [rect((0, 0), (0, 0), (24, 24), (460, 40)),
                         {"type": "Text", "fields": {"text": "Tilt the phone to steer ([ and ] on a desktop)", "fontSize": 20, "color": [1, 1, 1, 0.8]}}]),
    ] + pedals(), oid=nid())
    return [buttons, wheel, tilt]


def panel():
    open_id, close_id = nid(), nid()
    commands = [("BOOST", "<Gamepad>/buttonSouth"), ("RESET", "<Gamepad>/buttonWest"), ("VIEW", "<Gamepad>/buttonNorth"),
                ("LIGHTS", "<Gamepad>/leftStickPress"), ("GEAR +", "<Gamepad>/rightShoulder"), ("GEAR -", "<Gamepad>/leftShoulder"),
                ("TRAILER", "<Gamepad>/dpad/down")]
    width, gap = 104, 10
    start = -(len(commands) * width + (len(commands) - 1) * gap) / 2 + width / 2
    buttons = [press(label.replace(" ", ""), label, path, (0.5, 0.5), (0.5, 0.5), (start + i * (width + gap), 0), (width, 72),
                     (0.14, 0.18, 0.26, 0.85), 18) for i, (label, path) in enumerate(commands)]
    tab = lambda name, label, oid, active: obj(name, [rect((0.5, 0), (0.5, 1), (0, -4), (150, 44)), image((0.14, 0.18, 0.26, 0.85)),
                                                       {"type": "Button"}], [caption(label, 18)], oid=oid, active=active)
    # Closed, the panel sits just above the top edge and only its tab hangs into the screen.
    return obj("ButtonsPanel", [rect((0.5, 1), (0.5, 0), (0, 0), (840, 96)), image((0.05, 0.06, 0.09, 0.7)),
                                {"type": "MobileButtonsPanel", "fields": {"CloseY": 0, "OpenY": -100, "OpenCloseSpeed": 1000,
                                                                          "OpenButton": {"id": open_id}, "CloseButton": {"id": close_id}}}],
               buttons + [tab("OpenTab", "MORE", open_id, True), tab("CloseTab", "CLOSE", close_id, False)])


def mobile_controls():
    all_layouts = layouts()
    select_id, text_id = nid(), nid()
    switch = obj("SelectControls", [rect((0, 1), (0, 1), (20, -176), (240, 52)), image((0.14, 0.18, 0.26, 0.85)), {"type": "Button"}], [
        obj("CurrentControl", [rect((0, 0), (0.5, 0.5), anchor_max=(1, 1)),
                               {"type": "Text", "fields": {"text": "", "fontSize": 22, "horizontalAlign": "Center",
                                                           "verticalAlign": "Middle", "color": [1, 1, 1, 1]}}], oid=text_id)], oid=select_id)
    return {"id": 30, "name": "MobileControls", "parent": 1, "components": [
        rect((0, 0), (0.5, 0.5), anchor_max=(1, 1)),
        {"type": "Canvas", "fields": {"mode": "Screen", "drawOrder": 11, "referenceSize": [1280, 720], "heightWeight": 1}},
        {"type": "MobileUI", "fields": {"SelectNextControl": {"id": select_id}, "CurrentControlText": {"id": text_id},
                                        "AllControls": [{"id": l["id"]} for l in all_layouts], "SelectedIndex": 0}}],
        "children": all_layouts + [switch, panel()]}


def main():
    rig = json.loads((ROOT / "assets" / "prefabs" / "player_rig.json").read_text())
    rig["objects"].append(mobile_controls())
    with open(ROOT / "assets" / "prefabs" / "player_rig_mobile.json", "w") as f:
        json.dump(rig, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
