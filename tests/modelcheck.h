// Qt's model tester watching models for as long as the object lives. Each rule a model breaks is
// kept as a line, so a test lists all of them instead of the process stopping at the first. One
// object at a time: it takes over the message handler while it lives.
#pragma once

#include <QAbstractItemModelTester>
#include <QStringList>
#include <initializer_list>
#include <memory>
#include <vector>

class ModelCheck {
public:
    ModelCheck(std::initializer_list<QAbstractItemModel*> models) {
        Q_ASSERT(!s_current);
        s_current = this;
        s_previous = qInstallMessageHandler(&ModelCheck::collect);
        for (QAbstractItemModel* model : models)
            m_testers.push_back(std::make_unique<QAbstractItemModelTester>(
                model, QAbstractItemModelTester::FailureReportingMode::Warning));
    }
    ~ModelCheck() {
        m_testers.clear();
        qInstallMessageHandler(s_previous);
        s_current = nullptr;
    }
    ModelCheck(const ModelCheck&) = delete;
    ModelCheck& operator=(const ModelCheck&) = delete;

    // Every failed rule so far, one line each.
    QStringList faults;

private:
    static void collect(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (s_current && type != QtDebugMsg && context.category && qstrcmp(context.category, "qt.modeltest") == 0)
            s_current->faults << text;
        else if (s_previous)
            s_previous(type, context, text);
    }

    std::vector<std::unique_ptr<QAbstractItemModelTester>> m_testers;
    inline static ModelCheck* s_current = nullptr;
    inline static QtMessageHandler s_previous = nullptr;
};
