// Ground of the 3D image edit tool and page tests: a scene document, a private temporary
// folder, a scripted user and the tool in a tool engine, started on an image put into the
// document and selected.
#pragma once

#include "support/FrameEditTestSupport.h"
#include "support/TempFolder.h"

#include "tools/AVXImageEditTool.h"
#include "tools/AVXImagePage.h"

#include "host/tools/AToolEngine.h"
#include "mfc/CResponder.h"
#include "mfc/CScriptedResponder.h"

#include <gtest/gtest.h>

class EditToolTest : public ::testing::Test {
protected:
    EditToolTest() { engine.addTool(tool); }

    // Puts image into the document, selects it and starts the tool on it.
    AVXImage* edit(AVXImage* image)
    {
        scene.add(image);
        scene.select(image);
        EXPECT_EQ(engine.startTool(tool), 1);
        EXPECT_EQ(tool->getTargetImage(), image);
        return image;
    }
    AVXImagePage& page() { return *static_cast<AVXImagePage*>(tool->getPage(0)); }
    AUndoList& undo() { return scene.undo(); }

    // Declared first: the images' working copies are gone before it is removed.
    PrivateTempFolder temp;
    editest::Scene scene;
    CScriptedResponder user;
    AfxResponderScope scope{user};
    AToolEngine engine;
    AVXImageEditTool* tool = new AVXImageEditTool();
};
