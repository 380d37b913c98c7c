// Ground of the tests that drive tools and pages as a user would: a document shown in the
// active view, a private temporary folder, a scripted user answering every dialog and message
// box, and a progress sink that records what a long step reports.
#pragma once

#include "support/TempFolder.h"

#include "host/model/ADatabase.h"
#include "host/model/ADocView.h"
#include "host/model/ADocument.h"
#include "host/progress/AProgressSink.h"
#include "support/RecordingProgress.h"
#include "mfc/AfxMessageLog.h"
#include "mfc/CResponder.h"
#include "mfc/CScriptedResponder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class DocumentTest : public ::testing::Test {
protected:
    DocumentTest()
    {
        AfxMessageLog::instance().clear();
        ADocView::SetActiveView(&view);
    }
    ~DocumentTest() override { ADocView::SetActiveView(nullptr); }

    ADatabase& db() { return *document.getDatabase(0); }
    ASelection& selection() { return *view.getSelection(); }
    std::vector<ARoot*> children() const
    {
        const AObList& list = document.getDatabase(0)->getChildren();
        return {list.begin(), list.end()};
    }
    std::vector<AObject*> selected()
    {
        std::vector<AObject*> out;
        for (int i = 0; i < selection().numberOfSelected(); ++i)
            out.push_back(selection().getSelectedChild(i));
        return out;
    }
    // Puts object into the document's page without an undo step.
    template <class T>
    T* place(T* object, bool select = false)
    {
        EXPECT_TRUE(db().insertChild(object));
        if (select)
            selection().addSelection(object, 0, 0);
        return object;
    }
    std::vector<std::string> shownTexts() const { return AfxMessageLog::instance().texts(); }

    // Declared first, so that every working copy is gone before the folder is removed.
    PrivateTempFolder temp;
    ADocument document;
    ADocView view{&document};
    CScriptedResponder user;
    AfxResponderScope scope{user};
    ARecordingProgress progress;
    AScopedProgressSink sink{&progress};
};
