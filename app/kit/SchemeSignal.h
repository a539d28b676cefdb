#pragma once

#include <QObject>

namespace lumetry {

// Announces a change of the light or dark scheme (Theme::setScheme); widgets
// that cache resolved colours or pixmaps connect to it. Painted widgets need
// nothing: every widget is repainted anyway.
class SchemeSignal : public QObject {
    Q_OBJECT
public:
    static SchemeSignal& shared();

signals:
    void schemeChanged();
};

}  // namespace lumetry
