"""What the skin archive must hold, as data.

The artwork script renders to these sizes and the checker (build_skin.py
--check) holds a built archive against them, so the table is written once,
here, straight from the skin's design and not from the artwork.
"""

# The uninstall layouts, root first. Installer layouts are not shipped: the
# uninstaller never opens them.
LAYOUTS = (
    "UninstallFrame.xml",
    "UninstallStep_01.xml",
    "UninstallStep_02.xml",
    "UninstallStep_03.xml",
    "UninstallStep_04.xml",
    "UninstallInTheWay.xml",
)

ROOT_LAYOUT = "UninstallFrame.xml"

# name -> (width, height, state slots as (top, height) or None for one picture)
IMAGES = {
    "UninstallBK.png": (800, 495, None),
    "Game_Logo01.png": (181, 101, None),
    "UnistallMin.png": (35, 140, ((0, 35), (35, 35), (70, 35))),
    "UnistallClose.png": (35, 140, ((0, 35), (35, 35), (70, 35), (105, 35))),
    "scrollbar.png": (90, 427, None),
    "UninstallStep01_BK.png": (800, 385, None),
    "CloseUnistall01.png": (170, 174, ((0, 42), (44, 42), (88, 42))),
    "CloseUnistall02.png": (170, 174, ((0, 42), (44, 42), (88, 42))),
    "UninstallNextStep.png": (100, 174, ((0, 42), (44, 42), (88, 42), (132, 42))),
    "BeginUnistall.png": (100, 174, ((0, 42), (44, 42), (88, 42), (132, 42))),
    "Checkbox.png": (14, 42, ((0, 14), (14, 14), (28, 14))),
    "UninstallBanner01.png": (800, 385, None),
    "UnistallProgressBack02.png": (740, 20, None),
    "UnistallProgressFore02.png": (740, 20, None),
    "UninstallStep04_BK.png": (800, 385, None),
    "UnistallFinished_Normal.png": (250, 100, None),
    "UnistallFinished_Hover.png": (250, 100, None),
    "UnistallFinished_Click.png": (250, 100, None),
    "Game01.png": (160, 270, ((0, 90), (90, 90), (180, 90))),
    "Game02.png": (160, 270, ((0, 90), (90, 90), (180, 90))),
    "Game03.png": (160, 270, ((0, 90), (90, 90), (180, 90))),
    "Game04.png": (160, 270, ((0, 90), (90, 90), (180, 90))),
}

IMAGE_DIR = "image"

# The same images drawn for displays at 150 % and 200 %: folder and scale.
# Each is the 100 % size times the scale, rounded down (as the kit rounds
# every scaled edge), with its state slots at the scaled tops.
SCALED_IMAGE_SETS = (("image@1.5x", 1.5), ("image@2x", 2.0))


def scaled(value, scale):
    """A 100 % size or offset at a scale, rounded down."""
    return int(value * scale + 1e-9)

# Controls the program finds by name, with the element
# each must be and the layout file it belongs to.
NAMED_CONTROLS = (
    [("UninstallLogo", "Button", "UninstallFrame.xml"),
     ("UninstallBtnMin", "Button", "UninstallFrame.xml"),
     ("UninstallBtnClose", "Button", "UninstallFrame.xml")]
    + [(f"Uninstall_Step_0{k}", "ChildLayout", "UninstallFrame.xml") for k in range(1, 5)]
    + [("CloseUnistall01", "Button", "UninstallStep_01.xml"),
       ("UninstallNextStep", "Button", "UninstallStep_01.xml")]
    + [(f"Questionnaire{r}", "HorizontalLayout", "UninstallStep_02.xml") for r in range(1, 5)]
    + [(f"surveyType{r}", "Label", "UninstallStep_02.xml") for r in range(1, 5)]
    + [(f"{r}-{c}", "Option", "UninstallStep_02.xml") for r in range(1, 5) for c in range(1, 5)]
    + [("OtherReason", "RichEdit", "UninstallStep_02.xml"),
       ("CloseUnistall02", "Button", "UninstallStep_02.xml"),
       ("BeginUnistall", "Button", "UninstallStep_02.xml"),
       ("UninstallPercentText", "Text", "UninstallStep_03.xml"),
       ("UninstallProgressBar", "Progress", "UninstallStep_03.xml"),
       ("UnistallFinished", "Button", "UninstallStep_04.xml")]
    + [(f"Game0{k}", "Button", "UninstallStep_04.xml") for k in range(1, 5)]
    + [(f"Game0{k}Control", "Control", "UninstallStep_04.xml") for k in range(1, 5)]
    + [("Uninstall_InTheWay", "ChildLayout", "UninstallFrame.xml"),
       ("InTheWayClose", "Button", "UninstallInTheWay.xml"),
       ("InTheWayGoOn", "Button", "UninstallInTheWay.xml"),
       ("InTheWayBack", "Button", "UninstallInTheWay.xml"),
       ("InTheWayMore", "Label", "UninstallInTheWay.xml"),
       ("InTheWayStatus", "Label", "UninstallInTheWay.xml")]
    + [(f"InTheWayProgram{k}", "HorizontalLayout", "UninstallInTheWay.xml") for k in range(1, 5)]
    + [(f"InTheWayName{k}", "Label", "UninstallInTheWay.xml") for k in range(1, 5)]
    + [(f"InTheWayEnd{k}", "Button", "UninstallInTheWay.xml") for k in range(1, 5)]
)

# Attributes whose value is an image description (key='value' pairs or a bare
# path); the scroll-bar part names appear inside the Default element's value.
IMAGE_ATTRIBUTES = (
    "bkimage", "normalimage", "hotimage", "pushedimage", "selectedimage",
    "disabledimage", "foreimage",
    "button1normalimage", "button1hotimage", "button1pushedimage",
    "button2normalimage", "button2hotimage", "button2pushedimage",
    "thumbnormalimage", "thumbhotimage", "thumbpushedimage", "bknormalimage",
)
