// frmTest_Star.js: the starred list "星级试题" — the favourites list's view
// (frmTest_Fav.js) with the ids the program gives it (lvStarTest, btnUnStar).

export { default } from './frmTest_Fav.js';
