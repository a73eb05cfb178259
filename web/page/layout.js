// The view and the form stand in the document in the order they are
// seen, so that Tab and a screen reader meet them in that order: side by
// side the form (on the left) comes first, stacked (a narrow window, the
// view on top) the view does. The style sheet places them on its grid
// either way; this only moves the view's element to match, as the window
// crosses the width.

// The style sheet's narrow window (style.css, its one media query).
const NARROW = '(max-width: 50rem)';

export function keepOrderAsSeen(view, form) {
  const narrow = matchMedia(NARROW);
  const place = () => {
    const first = narrow.matches ? view : form;
    if (first === view ? view.nextElementSibling === form : form.nextElementSibling === view) return;
    // Moving an element takes the focus from what it holds: it is given back.
    const focused = view.contains(document.activeElement) ? document.activeElement : null;
    if (first === view) form.before(view);
    else form.after(view);
    if (focused) focused.focus({ preventScroll: true });
  };
  narrow.addEventListener('change', place);
  place();
}
