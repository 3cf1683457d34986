// The About box's behaviour, free of any toolkit: "Ok" closes it. Its texts are in its layout.
#pragma once

namespace ripper::forms {

class AboutView {
public:
    virtual ~AboutView() = default;
    // Ends the modal showing, as the close box does.
    virtual void Close() = 0;
};

class AboutForm {
public:
    explicit AboutForm(AboutView& view) : view_(view) {}

    void Command1_Click() { view_.Close(); }

private:
    AboutView& view_;
};

}  // namespace ripper::forms
